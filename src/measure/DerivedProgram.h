#pragma once

#include "DerivedChannel.h"

#include <QString>

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace mu {
class Parser;
}

namespace tracelet {

// One derived channel's expression, parsed by muparser and turned into a program over columns of
// values: each step runs over a whole block of points, so the cost per point is a few arithmetic
// instructions per step instead of an interpreter round per point. Expressions with a step the
// column program lacks (if-then-else) are evaluated point by point by muparser itself.
class DerivedProgram {
  public:
    // CH1..CH4 are variables 0..3, D1..D4 variables 4..7.
    static constexpr std::size_t kVariableCount = kChannelCount + kDerivedCount;
    static constexpr std::size_t kBlock = 256;
    using VariableSet = std::array<bool, kVariableCount>;
    using Columns = std::array<const double*, kVariableCount>;

    // The program, or null and in `error` the message for the user (position counted from 1).
    // `names` says which variables the expression may use.
    static std::unique_ptr<DerivedProgram> Compile(const QString& expression,
                                                   const VariableSet& names, QString& error);

    DerivedProgram(const DerivedProgram&) = delete;
    DerivedProgram& operator=(const DerivedProgram&) = delete;
    ~DerivedProgram();

    // The variables the expression reads.
    const VariableSet& Reads() const { return reads_; }

    // out[i] for the points 0..count-1 (count <= kBlock), variable v of point i at columns[v][i];
    // only the columns Reads() names are read.
    void Run(const Columns& columns, std::size_t count, double* out) const;

  private:
    struct Step;

    DerivedProgram();
    // False when a step has no column form.
    bool Translate();
    void RunColumns(const Columns& columns, std::size_t count, double* out) const;
    void RunPointwise(const Columns& columns, std::size_t count, double* out) const;
    // A function step over the columns on top of the stack (`top` of them in use).
    void RunFunction(const Step& step, std::size_t& top, std::size_t count) const;

    std::unique_ptr<mu::Parser> parser_;
    // Where the parser reads its variables when it evaluates point by point.
    mutable std::array<double, kVariableCount> values_{};
    VariableSet reads_{};
    std::vector<Step> steps_;
    bool pointwise_ = false;
    std::size_t depth_ = 0;  // stack columns the program needs
    mutable std::vector<double> stack_;
};

}  // namespace tracelet
