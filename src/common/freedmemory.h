#pragma once

// While an ImportBlocks lives, the allocator keeps what is freed for the next allocations
// instead of handing it back to the system: blocks up to 32 MB come from the heap rather than
// a mapping of their own, and free space at the heap's top is kept up to 64 MB. An import
// allocates and frees a few large blocks per file (a table's cells, a file's statements);
// mapped and unmapped again for every file, each one is paid for in page faults on fresh pages.
// When the last one ends, the allocator's usual thresholds come back and the memory freed
// meanwhile is handed back to the system (also what other threads' pools freed).
//
// The settings are the process's: nested or overlapping ImportBlocks count, and only the last
// to end restores. Without glibc it does nothing.
class ImportBlocks {
public:
    ImportBlocks();
    ~ImportBlocks();
    ImportBlocks(const ImportBlocks&) = delete;
    ImportBlocks& operator=(const ImportBlocks&) = delete;
};
