// Which vector path the engine takes: the best the processor has, capped by the environment.
#include "dsp/VectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace
{
using drum::vecmath::Path;

// Sets (or, for nullptr, unsets) an environment variable for one scope, restoring what was there.
class ScopedVariable
{
public:
    ScopedVariable(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = std::getenv(name))
            before = old;
        set(value);
    }
    ~ScopedVariable() { set(before ? before->c_str() : nullptr); }

private:
    void set(const char* value)
    {
        if (value == nullptr)
            unsetenv(name);
        else
            setenv(name, value, 1);
    }

    const char* name;
    std::optional<std::string> before;
};

Path processorsBest()
{
    const ScopedVariable simd("TUMBALO_SIMD", nullptr);
    const ScopedVariable scalar("TUMBALO_SCALAR", nullptr);
    return drum::vecmath::bestPath();
}
} // namespace

TEST(PathChoice, TheEnvironmentCapsThePathAndTheProcessorCapsTheEnvironment)
{
    struct Case
    {
        const char* simd;
        const char* scalar;
        Path allowed;
    };
    const Case cases[] = {
        { nullptr, nullptr, Path::avx512 },  { "scalar", nullptr, Path::scalar }, { "avx2", nullptr, Path::avx2 },
        { "avx512", nullptr, Path::avx512 }, { nullptr, "1", Path::scalar },      { nullptr, "0", Path::avx512 },
        { "avx2", "1", Path::avx2 },       // the newer variable wins where both are set
        { "AVX2", nullptr, Path::avx512 }, // names are the lower-case ones; anything else allows every path
        { "", nullptr, Path::avx512 },
    };
    const Path best = processorsBest();
    for (const auto& c : cases)
    {
        const ScopedVariable simd("TUMBALO_SIMD", c.simd);
        const ScopedVariable scalar("TUMBALO_SCALAR", c.scalar);
        const Path expected = std::min(c.allowed, best);
        SCOPED_TRACE(std::string("TUMBALO_SIMD=") + (c.simd ? c.simd : "(unset)")
                     + " TUMBALO_SCALAR=" + (c.scalar ? c.scalar : "(unset)"));
        EXPECT_EQ(drum::vecmath::bestPath(), expected);
        EXPECT_EQ(drum::vecmath::forcePath(Path::avx512), expected);
        EXPECT_EQ(drum::vecmath::activePath(), expected);
    }
    drum::vecmath::forcePath(Path::avx512); // back to what this run's environment allows
}
