// Entry point of quo-cli; the commands are being built.
#include <cstdio>
int main() { std::puts("quo-cli"); return 0; }
