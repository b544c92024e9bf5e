/*
 * Compiles one derived channel's expression with muparser, then copies muparser's bytecode into a
 * list of Steps that a stack machine of whole columns runs. Compile defines only the allowed
 * variables, each bound to a slot of values_. It forces the parse with one evaluation, records
 * which slots the bytecode reads, and calls Translate. Translate follows the stack depth to size
 * stack_ at depth_ columns of kBlock values, or marks the program pointwise when a command has no
 * column form. Run then picks RunColumns, which applies each step to all points before the next
 * step, or RunPointwise, which calls muparser once per point; either way a run-time ParserError
 * becomes NaN.
 */
#include "DerivedProgram.h"

#include "Atan2.h"

#include <muParser.h>

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace tracelet {

// One bytecode token in the form the column machine needs: the command, the variable slot it
// reads, its constants, and for a function the callable and its argument count.
struct DerivedProgram::Step {
    mu::ECmdCode Command;
    // Index into values_, and so also into Columns, found by subtracting values_.data() from the
    // token's variable pointer.
    std::size_t Variable = 0;
    double A = 0.0;  // a constant, or the factor of a scaled variable
    double B = 0.0;  // the offset of a scaled variable
    mu::generic_callable_type Function{};
    int Arguments = 0;         // negative: any number, -Arguments of them on the stack
    bool ColumnAtan2 = false;  // the function is our atan2, which has a column form
};

namespace {

// Variables below kChannelCount are the raw channels, the rest derived ones: with four channels, v
// = 5 gives DerivedName(1).
QString VariableName(std::size_t v) {
    return v < kChannelCount ? QStringLiteral("CH%1").arg(v + 1) : DerivedName(v - kChannelCount);
}

// muparser's message for the user: its position counted from 1 (and at most one past the end),
// no full stop, "at position" however muparser words it.
QString ErrorText(const mu::ParserError& error, const std::string& expression) {
    // Trailing full stops are removed and muparser's two wordings of the position are reduced to
    // "at position" before the number is rewritten.
    QString text = QString::fromStdString(error.GetMsg()).trimmed();
    while (text.endsWith(QLatin1Char('.'))) {
        text.chop(1);
    }
    text.replace(QStringLiteral(" found at position"), QStringLiteral(" at position"));
    text.replace(QStringLiteral("at expression position"), QStringLiteral("at position"));
    // A negative position means muparser gave none, so the message stays without one.
    const int position = error.GetPos();
    if (position < 0) {
        return text;
    }
    // muparser counts bytes of the UTF-8 text, so the bytes before the error are decoded and their
    // QString length plus one is shown; the clamp keeps substr in range. For "ä + +" with the
    // error at byte 5 ("ä" takes two bytes), the four characters before it give position 5.
    const std::size_t bytes = std::min(static_cast<std::size_t>(position), expression.size());
    const QString shown =
        QString::number(QString::fromStdString(expression.substr(0, bytes)).size() + 1);
    // Built once and reused; it replaces whatever number muparser printed, and a message that has
    // none gets the position appended.
    static const QRegularExpression kPosition(QStringLiteral("position \\d+"));
    if (text.contains(kPosition)) {
        text.replace(kPosition, QStringLiteral("position ") + shown);
    } else {
        text += QStringLiteral(" at position ") + shown;
    }
    return text;
}

}  // namespace

// muparser keeps pointers into values_, and since the class cannot be copied and is only handed
// out through unique_ptr, those addresses stay valid for the program's life.
DerivedProgram::DerivedProgram() : parser_(std::make_unique<mu::Parser>()) {}

DerivedProgram::~DerivedProgram() = default;

std::unique_ptr<DerivedProgram> DerivedProgram::Compile(const QString& expression,
                                                        const VariableSet& names, QString& error) {
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<DerivedProgram> program(new DerivedProgram);
    mu::Parser& parser = *program->parser_;
    const std::string text = expression.toStdString();
    try {
        // Only the names the caller allows are defined, so muparser refuses any other variable
        // while it parses.
        for (std::size_t v = 0; v < kVariableCount; ++v) {
            if (names[v]) {
                parser.DefineVar(VariableName(v).toStdString(), &program->values_[v]);
            }
        }
        // The C library's is several times slower over a block of points.
        parser.DefineFun("atan2", Atan2);
        parser.SetExpr(text);
        // muparser parses on the first evaluation.
        parser.Eval();
    } catch (const mu::ParserError& parserError) {
        error = ErrorText(parserError, text);
        return nullptr;
    }
    // A comma at the top level, as in "CH1, CH2", gives muparser two results, which a channel
    // cannot hold.
    if (parser.GetNumResults() != 1) {
        error = QStringLiteral(
            "An expression gives one value: \",\" only separates the arguments "
            "of a function");
        return nullptr;
    }
    // Each used variable's pointer points into values_, so its offset is the slot: CH3, bound to
    // values_[2], marks reads_[2].
    for (const auto& [name, pointer] : parser.GetUsedVar()) {
        program->reads_[static_cast<std::size_t>(pointer - program->values_.data())] = true;
    }
    // Translate refuses only an assignment step; every other command is accepted, though it may
    // switch the program to pointwise evaluation.
    if (!program->Translate()) {
        error = QStringLiteral("An expression cannot assign a value with \"=\" (\"==\" compares)");
        return nullptr;
    }
    // On success the caller's error is left empty, so it can be tested directly.
    error.clear();
    return program;
}

// Simulates the evaluation stack as it copies tokens: a variable or constant pushes one column, a
// binary operator leaves one of two, and a function takes its arguments and leaves one. The
// largest depth reached is how many columns stack_ needs.
bool DerivedProgram::Translate() {
    const mu::ParserByteCode& code = parser_->GetByteCode();
    const mu::SToken* token = code.GetBase();
    std::size_t depth = 0;
    // Stops at cmEND or at the end of the buffer, whichever comes first.
    for (std::size_t i = 0; i < code.GetSize() && token[i].Cmd != mu::cmEND; ++i) {
        const mu::SToken& t = token[i];
        Step step{t.Cmd};
        switch (t.Cmd) {
            case mu::cmASSIGN:
                return false;
            case mu::cmVAR:
            case mu::cmVARPOW2:
            case mu::cmVARPOW3:
            case mu::cmVARPOW4:
            case mu::cmVARMUL:
                // For cmVARMUL, RunColumns computes variable times A plus B; for the other
                // variable commands A and B go unused.
                step.Variable = static_cast<std::size_t>(t.Val.ptr - values_.data());
                step.A = t.Val.data;
                step.B = t.Val.data2;
                ++depth;
                break;
            case mu::cmVAL:
                // RunColumns fills a whole column with A.
                step.A = t.Val.data2;
                ++depth;
                break;
            case mu::cmLE:
            case mu::cmGE:
            case mu::cmNEQ:
            case mu::cmEQ:
            case mu::cmLT:
            case mu::cmGT:
            case mu::cmADD:
            case mu::cmSUB:
            case mu::cmMUL:
            case mu::cmDIV:
            case mu::cmPOW:
            case mu::cmLAND:
            case mu::cmLOR:
                --depth;
                break;
            case mu::cmFUNC:
                // RunFunction has column forms only for zero to three fixed arguments and for a
                // variable count (negative argc), so a fixed count above three sends the whole
                // program pointwise.
                if (t.Fun.argc > 3) {
                    pointwise_ = true;
                }
                step.Function = t.Fun.cb;
                step.Arguments = t.Fun.argc;
                // Only a plain function pointer to our own Atan2, with no user data, may use the
                // faster Atan2Columns.
                step.ColumnAtan2 = t.Fun.cb._pUserData == nullptr &&
                                   reinterpret_cast<mu::fun_type2>(t.Fun.cb._pRawFun) == &Atan2;
                // Takes its arguments off the stack and puts its value on.
                depth = depth + 1 - static_cast<std::size_t>(std::abs(t.Fun.argc));
                break;
            default:
                // Any other command, such as the if-then-else ones, has no column form; the whole
                // expression then runs point by point.
                pointwise_ = true;
                break;
        }
        depth_ = std::max(depth_, depth);
        steps_.push_back(step);
    }
    // A pointwise program never touches the column stack, so it gets none.
    stack_.assign(pointwise_ ? 0 : depth_ * kBlock, 0.0);
    return true;
}

// count must not exceed kBlock, since each stack column holds only kBlock values.
void DerivedProgram::Run(const Columns& columns, std::size_t count, double* out) const {
    try {
        if (pointwise_) {
            RunPointwise(columns, count, out);
        } else {
            RunColumns(columns, count, out);
        }
    } catch (const mu::ParserError&) {
        // A function that refuses its arguments at run time gives no number.
        std::fill(out, out + count, std::numeric_limits<double>::quiet_NaN());
    }
}

// Only the slots the expression reads are loaded; muparser reads them through the pointers bound
// in Compile, which is why values_ is mutable.
void DerivedProgram::RunPointwise(const Columns& columns, std::size_t count, double* out) const {
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t v = 0; v < kVariableCount; ++v) {
            if (reads_[v]) {
                values_[v] = columns[v][i];
            }
        }
        out[i] = parser_->Eval();
    }
}

// Column j of the stack is stack_[j * kBlock ...]; top counts the columns in use. For CH1 + CH2,
// two cmVAR steps fill columns 0 and 1, and cmADD writes their sum into column 0, leaving one
// column.
void DerivedProgram::RunColumns(const Columns& columns, std::size_t count, double* out) const {
    std::size_t top = 0;  // columns in use
    auto column = [this](std::size_t index) { return stack_.data() + index * kBlock; };
    // Pops the right operand and overwrites the left one in place, so the result stays at the new
    // top.
    auto binary = [&](auto operation) {
        --top;
        double* left = column(top - 1);
        const double* right = column(top);
        for (std::size_t i = 0; i < count; ++i) {
            left[i] = operation(left[i], right[i]);
        }
    };
    for (const Step& step : steps_) {
        switch (step.Command) {
            case mu::cmVAR:
                std::copy_n(columns[step.Variable], count, column(top++));
                break;
            case mu::cmVARPOW2:
            case mu::cmVARPOW3:
            case mu::cmVARPOW4: {
                const double* in = columns[step.Variable];
                double* to = column(top++);
                // Relies on cmVARPOW2, cmVARPOW3 and cmVARPOW4 being consecutive in mu::ECmdCode:
                // cmVARPOW3 gives 3.
                const int power = step.Command - mu::cmVARPOW2 + 2;
                for (std::size_t i = 0; i < count; ++i) {
                    const double x = in[i];
                    to[i] = power == 2 ? x * x : power == 3 ? x * x * x : x * x * x * x;
                }
                break;
            }
            case mu::cmVARMUL: {
                const double* in = columns[step.Variable];
                double* to = column(top++);
                for (std::size_t i = 0; i < count; ++i) {
                    to[i] = in[i] * step.A + step.B;
                }
                break;
            }
            case mu::cmVAL:
                std::fill_n(column(top++), count, step.A);
                break;
            case mu::cmLE:
                binary([](double a, double b) { return a <= b ? 1.0 : 0.0; });
                break;
            case mu::cmGE:
                binary([](double a, double b) { return a >= b ? 1.0 : 0.0; });
                break;
            case mu::cmNEQ:
                binary([](double a, double b) { return a != b ? 1.0 : 0.0; });
                break;
            case mu::cmEQ:
                binary([](double a, double b) { return a == b ? 1.0 : 0.0; });
                break;
            case mu::cmLT:
                binary([](double a, double b) { return a < b ? 1.0 : 0.0; });
                break;
            case mu::cmGT:
                binary([](double a, double b) { return a > b ? 1.0 : 0.0; });
                break;
            case mu::cmADD:
                binary([](double a, double b) { return a + b; });
                break;
            case mu::cmSUB:
                binary([](double a, double b) { return a - b; });
                break;
            case mu::cmMUL:
                binary([](double a, double b) { return a * b; });
                break;
            case mu::cmDIV:
                binary([](double a, double b) { return a / b; });
                break;
            case mu::cmPOW:
                binary([](double a, double b) { return std::pow(a, b); });
                break;
            case mu::cmLAND:
                // Any nonzero value counts as true, and NaN does as well, because NaN != 0.0
                // holds.
                binary([](double a, double b) { return a != 0.0 && b != 0.0 ? 1.0 : 0.0; });
                break;
            case mu::cmLOR:
                binary([](double a, double b) { return a != 0.0 || b != 0.0 ? 1.0 : 0.0; });
                break;
            case mu::cmFUNC:
                RunFunction(step, top, count);
                break;
            default:
                break;
        }
    }
    // A one-result expression leaves exactly its value in column 0.
    std::copy_n(column(0), count, out);
}

// Arguments sit in consecutive columns, the first at the lowest; the result overwrites the first
// argument's column, and top is updated for the caller.
void DerivedProgram::RunFunction(const Step& step, std::size_t& top, std::size_t count) const {
    auto column = [this](std::size_t index) { return stack_.data() + index * kBlock; };
    const mu::generic_callable_type& function = step.Function;
    switch (step.Arguments) {
        case 0: {
            double* to = column(top++);
            for (std::size_t i = 0; i < count; ++i) {
                // The function is called once for each point, so every point gets its own call.
                to[i] = function.call_fun<0>();
            }
            return;
        }
        case 1: {
            double* x = column(top - 1);
            for (std::size_t i = 0; i < count; ++i) {
                x[i] = function.call_fun<1>(x[i]);
            }
            return;
        }
        case 2: {
            top -= 1;
            double* x = column(top - 1);
            const double* y = column(top);
            if (step.ColumnAtan2) {
                // The angles go to a separate block buffer first and are then copied over the
                // first argument's column.
                std::array<double, kBlock> angles;
                Atan2Columns(x, y, angles.data(), count);
                std::copy_n(angles.data(), count, x);
                return;
            }
            for (std::size_t i = 0; i < count; ++i) {
                x[i] = function.call_fun<2>(x[i], y[i]);
            }
            return;
        }
        case 3: {
            top -= 2;
            double* x = column(top - 1);
            const double* y = column(top);
            const double* z = column(top + 1);
            for (std::size_t i = 0; i < count; ++i) {
                x[i] = function.call_fun<3>(x[i], y[i], z[i]);
            }
            return;
        }
        default: {
            // Any number of arguments (sum, min, max): gathered point by point.
            const auto arguments = static_cast<std::size_t>(-step.Arguments);
            // Pops all arguments but the first: for max(CH1, CH2, CH3) from an empty stack, top
            // drops from 3 to 1, the values come from columns 0..2, and the result lands in column
            // 0.
            top -= arguments - 1;
            double* first = column(top - 1);
            // One buffer is allocated for the call and reused for every point.
            std::vector<double> values(arguments);
            for (std::size_t i = 0; i < count; ++i) {
                for (std::size_t a = 0; a < arguments; ++a) {
                    values[a] = column(top - 1 + a)[i];
                }
                first[i] = function.call_multfun(values.data(), static_cast<int>(arguments));
            }
            return;
        }
    }
}

}  // namespace tracelet
