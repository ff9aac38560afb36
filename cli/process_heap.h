// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The program's heap, made ready before the command runs.
#pragma once

namespace cli {

/// Grows the heap once by a large step and asks the kernel for huge pages in it, where the
/// C library's allocator and the kernel allow (elsewhere it does nothing). An export keeps its
/// document's chunks and the module's blocks on the heap, some megabytes for a long programme;
/// touched page by page, each 4 KiB of them costs a page fault: 2,300 of them for a
/// 5,000-event programme, which on a virtual machine were a third of its run. To be called
/// first, before the program has allocated much.
void PrepareProcessHeap();

}  // namespace cli
