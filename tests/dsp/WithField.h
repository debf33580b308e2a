#pragma once

// A pad record with one field set, for the tests' tables of edge records.
#include "kit/PadParamTable.h"
#include "kit/PadParams.h"

inline drum::PadParams withField(drum::PadParams p, drum::PadParam field, float value)
{
    drum::setFieldValue(p, field, value);
    return p;
}
