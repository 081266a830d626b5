// A cursor into the object hierarchy: an object and up to four indices.
#pragma once

#include <cstdint>

class SIntelligentObject;

class SPosition {
public:
    SPosition() = default;
    void voiSetPositionToNull() {
        upinoGPSObject = nullptr;
        uoi32Index1 = uoi32Index2 = uoi32Index3 = uoi32Index4 = 0;
    }

    SIntelligentObject* upinoGPSObject = nullptr;
    int32_t uoi32Index1 = 0;
    int32_t uoi32Index2 = 0;
    int32_t uoi32Index3 = 0;
    int32_t uoi32Index4 = 0;
};
