#pragma once

// The plain C interface of the MATLAB writer module (tracelet-mat), the one part of Tracelet that
// links matio. matio brings HDF5, curl, TLS and more, whose loading would cost every start of
// every program, so the programs load the module only when they first write a .mat file. Program
// and module share this header only: plain data, fixed-width fields, no Qt or C++ types.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// What a variable's data points at.
enum TraceletMatKind {
    TRACELET_MAT_DOUBLE = 0,  // double
    TRACELET_MAT_INT16 = 1,   // int16_t
    TRACELET_MAT_UINT32 = 2,  // uint32_t
    TRACELET_MAT_TEXTS = 3,   // struct TraceletMatText, stored as a cell array of UTF-16 texts
};

struct TraceletMatText {
    const uint16_t* units;
    size_t length;
};

// A rows x columns matrix, column after column. The data stays the caller's: the writer neither
// copies nor keeps it past the call.
struct TraceletMatVariable {
    const char* name;
    int32_t kind;  // a TraceletMatKind
    size_t rows;
    size_t columns;
    const void* data;
};

struct TraceletMatFile;

struct TraceletMatWriter {
    // Creates the MATLAB v5 file at path (replacing it); null when it cannot.
    struct TraceletMatFile* (*create)(const char* path);
    // Appends a variable; nonzero when it was written.
    int (*write)(struct TraceletMatFile* file, const struct TraceletMatVariable* variable);
    // Closes the file, which flushes the last bytes; nonzero when that succeeded.
    int (*close)(struct TraceletMatFile* file);
};

// The build the module comes from. A program uses only a module of its own build: the structs
// above must match byte for byte.
#define TRACELET_MAT_WRITER_VERSION_SYMBOL "tracelet_mat_writer_version"
typedef const char* (*TraceletMatWriterVersionFunction)(void);

#define TRACELET_MAT_WRITER_SYMBOL "tracelet_mat_writer"
typedef const struct TraceletMatWriter* (*TraceletMatWriterFunction)(void);

#ifdef __cplusplus
}
#endif
