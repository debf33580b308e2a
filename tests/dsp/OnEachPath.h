#pragma once

// A fixture for tests that run on the scalar path and on the vector paths, in the floating-point
// mode the plug-in renders in. The parameter: the path (skipped where the processor lacks it).
#include "FloatBits.h"
#include "dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <string>

class OnEachPath : public testing::TestWithParam<drum::vecmath::Path>
{
protected:
    void SetUp() override
    {
        if (drum::vecmath::forcePath(GetParam()) != GetParam())
            GTEST_SKIP() << "this processor lacks the path";
    }

    void TearDown() override { drum::vecmath::forceScalar(false); }

    const floatbits::FloatMode mode { true }; // as the plug-in renders
};

inline std::string pathName(const testing::TestParamInfo<drum::vecmath::Path>& path)
{
    using drum::vecmath::Path;
    return path.param == Path::scalar ? "Scalar" : path.param == Path::avx2 ? "Avx2" : "Avx512";
}
