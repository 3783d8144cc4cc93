# Quick start: `make run` starts the editor, `make test` runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
SAMPLE := $(BUILD_DIR)/sample/todo.txt

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run.sh $(BUILD_DIR)

# Every test runs once: a failing test is a fault, never retried.
test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

# A Debian package of what `cmake --install` installs, made by CPack in $(BUILD_DIR)/.
package: build
	@cd $(BUILD_DIR) && cpack -G DEB
	@ls $(BUILD_DIR)/quo_*.deb

# Benchmarks are not part of `make test`; see README.md. `make bench BENCH=CliBench` runs one.
bench: configure
	@cmake -S . -B $(BUILD_DIR)-release -DCMAKE_BUILD_TYPE=Release -DQUO_BUILD_TESTS=OFF >/dev/null
	@cmake --build $(BUILD_DIR)-release -j $(JOBS)
	@bash scripts/bench.sh $(BUILD_DIR)-release $(BENCH)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-release
