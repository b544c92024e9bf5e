# Writes OUTPUT: a C file whose variables expand to about 200,000 rows (11,200 structs of 18 rows:
# the struct, three scalars, a nested struct of four, an array of eight), for bench_symbols.cpp.
set(count 11200)
set(text "#include <stdint.h>\n\ntypedef int16_t q15_t;\n\n")
string(APPEND text "struct pid {\n    float kp;\n    float ki;\n    float kd;\n    int32_t integral;\n};\n\n")
string(APPEND text "struct motor {\n    int16_t speed;\n    uint16_t current;\n    q15_t gain;\n")
string(APPEND text "    struct pid pid;\n    int16_t history[8];\n};\n\n")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
    string(APPEND text "struct motor motor_${i};\n")
endforeach()
string(APPEND text "\nint main(void) {\n    return 0;\n}\n")
file(WRITE ${OUTPUT} "${text}")
