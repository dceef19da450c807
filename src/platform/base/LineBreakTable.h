#pragma once
// The line-break classes of Unicode's line breaking algorithm, generated from Unicode's data by
// tools/gen-line-break-table (LineBreakTable.cpp). Sorted by code point, non-overlapping; a code
// point in no range is AL. Read them through LineBreaks.h.
#include <cstddef>
#include <cstdint>

namespace Platform {

// Unicode's classes, with AI, SG and XX resolved to AL, SA to CM or AL and CJ to NS; OPW and CPW
// are the opening and closing punctuation of East Asian width F, W or H.
enum class LineBreakClass : uint8_t {
    BK,
    CR,
    LF,
    CM,
    NL,
    WJ,
    ZW,
    GL,
    SP,
    ZWJ,
    B2,
    BA,
    BB,
    HY,
    CB,
    CL,
    CP,
    CPW,
    EX,
    IN,
    NS,
    OP,
    OPW,
    QU,
    IS,
    NU,
    PO,
    PR,
    SY,
    AL,
    EB,
    EM,
    H2,
    H3,
    HL,
    ID,
    JL,
    JV,
    JT,
    RI,
};

namespace LineBreakData {

struct ClassRange {
    char32_t first;
    char32_t last;
    LineBreakClass cls;
};

extern const ClassRange kClasses[];
extern const size_t kClassesCount;

}  // namespace LineBreakData

}  // namespace Platform
