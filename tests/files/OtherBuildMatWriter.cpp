// A MATLAB writer module as another build of Tracelet would make it: same entry points, another
// version. A program must refuse it before calling anything else in it.
#include "files/matwriter/MatWriterApi.h"

extern "C" {

const char* tracelet_mat_writer_version() {
    return "0.9-another-build";
}

const TraceletMatWriter* tracelet_mat_writer() {
    return nullptr;
}
}
