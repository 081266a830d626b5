// A bookmark down the object hierarchy: one position per level.
#pragma once

#include "SPosition.h"

#include <cstdint>

class SSherlock {
public:
    static constexpr int32_t i32Levels = 20;
    SSherlock() = default;
    virtual ~SSherlock() = default;

    int32_t hoi32CurrentLevel = 0;
    SPosition haposPositionOnLevel[i32Levels];
};
