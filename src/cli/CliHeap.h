// SPDX-License-Identifier: MIT
#pragma once
// Heap set-up of quo-cli for reading a large task list.

#include <QtGlobal>

namespace QuoCli {

// Prepares the C library's heap for reading a file of `fileBytes` bytes: reading makes some
// ten bytes of heap per byte of file, in millions of small blocks, and on a large file the
// kernel's work of handing out fresh 4 KiB pages one fault at a time rivals the reading itself.
// For files of at least a megabyte this grows the heap once by an estimate of what
// reading needs and asks the kernel to back that range with huge pages where it can (pages
// are still only taken when first touched, so resident memory does not grow by the estimate).
// Best effort: does nothing on other C libraries or when any step is refused. Call at most
// once, before the file is read.
void prepareHeapForReading(qint64 fileBytes);

} // namespace QuoCli
