#pragma once

// A light that fades once per editor tick: the pads' glow, the preview's flash.
struct FadingLight
{
    float level = 0.0f; // 0..1

    // Down by `decay`; off below 2 %, where it no longer shows. Returns whether it was lit.
    bool fade(float decay)
    {
        if (level <= 0.0f)
            return false;
        level *= decay;
        if (level < 0.02f)
            level = 0.0f;
        return true;
    }
};
