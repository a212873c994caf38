// The custom-mode and random-mode generators.
#pragma once

#include "generator/result_numbers.h"

#include <cstdint>
#include <string>

enum class RangeBox { MiddleMin, MiddleMax, LastMin, LastMax };

// What a generator needs of the window. The window implements it; tests fake it and record
// the order of calls.
class GenerationHost {
public:
    virtual ~GenerationHost() = default;
    virtual void setProgressMaximum(std::int32_t maximum) = 0;
    virtual std::int32_t progressMaximum() = 0;
    virtual void setProgressPosition(std::int32_t position) = 0;
    virtual void pumpPendingMessages() = 0;
    virtual std::string rangeText(RangeBox box) = 0;
    // True once the window has been closed: the run stops at its next step.
    virtual bool windowClosed() = 0;
};

void generateCustom(
    GenerationHost &host, std::int32_t carrierPosition, std::int32_t count, NumberList *&results);
void generateRandom(GenerationHost &host, std::int32_t count, NumberList *&results);
