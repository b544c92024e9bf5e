#include "MatWriterApi.h"

#include <matio.h>

#include <memory>
#include <vector>

namespace {

struct VariableFreer {
    void operator()(matvar_t* variable) const { Mat_VarFree(variable); }
};
using MatVariable = std::unique_ptr<matvar_t, VariableFreer>;

mat_t* MatOf(TraceletMatFile* file) {
    return reinterpret_cast<mat_t*>(file);
}

TraceletMatFile* Create(const char* path) {
    return reinterpret_cast<TraceletMatFile*>(Mat_CreateVer(path, "Tracelet traces", MAT_FT_MAT5));
}

// matio only reads the data when it writes, but its create call takes it as writable.
void* Unowned(const void* data) {
    return const_cast<void*>(data);
}

// A cell array of texts, each stored as UTF-16, MATLAB's own character type.
MatVariable Texts(const TraceletMatVariable& variable) {
    const auto* texts = static_cast<const TraceletMatText*>(variable.data);
    std::vector<matvar_t*> cells;
    for (std::size_t i = 0; i < variable.rows * variable.columns; ++i) {
        std::size_t dims[2] = {1, texts[i].length};
        cells.push_back(Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UINT16, 2, dims,
                                      Unowned(texts[i].units), MAT_F_DONT_COPY_DATA));
    }
    std::size_t dims[2] = {variable.rows, variable.columns};
    // Copied, the array of elements belongs to the cell, which then frees the elements with it
    // (their texts stay the caller's); a cell that does not own its array frees nothing.
    return MatVariable(
        Mat_VarCreate(variable.name, MAT_C_CELL, MAT_T_CELL, 2, dims, cells.data(), 0));
}

MatVariable Numbers(const TraceletMatVariable& variable, matio_classes kind, matio_types type) {
    std::size_t dims[2] = {variable.rows, variable.columns};
    return MatVariable(Mat_VarCreate(variable.name, kind, type, 2, dims, Unowned(variable.data),
                                     MAT_F_DONT_COPY_DATA));
}

MatVariable Variable(const TraceletMatVariable& variable) {
    switch (variable.kind) {
        case TRACELET_MAT_DOUBLE:
            return Numbers(variable, MAT_C_DOUBLE, MAT_T_DOUBLE);
        case TRACELET_MAT_INT16:
            return Numbers(variable, MAT_C_INT16, MAT_T_INT16);
        case TRACELET_MAT_UINT32:
            return Numbers(variable, MAT_C_UINT32, MAT_T_UINT32);
        case TRACELET_MAT_TEXTS:
            return Texts(variable);
        default:
            return nullptr;
    }
}

int Write(TraceletMatFile* file, const TraceletMatVariable* variable) {
    const MatVariable created = Variable(*variable);
    return created && Mat_VarWrite(MatOf(file), created.get(), MAT_COMPRESSION_NONE) == 0 ? 1 : 0;
}

int Close(TraceletMatFile* file) {
    return Mat_Close(MatOf(file)) == 0 ? 1 : 0;
}

constexpr TraceletMatWriter kWriter = {Create, Write, Close};

}  // namespace

// Everything else in the module stays hidden (see its CMakeLists.txt).
#ifdef _WIN32
#define TRACELET_MAT_EXPORT __declspec(dllexport)
#else
#define TRACELET_MAT_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

TRACELET_MAT_EXPORT const char* tracelet_mat_writer_version() {
    return TRACELET_MAT_WRITER_VERSION;
}

TRACELET_MAT_EXPORT const TraceletMatWriter* tracelet_mat_writer() {
    return &kWriter;
}
}
