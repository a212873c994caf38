#include "generator/generators.h"

#include "generator/make_number.h"
#include "platform/text.h"

namespace {
std::int32_t rangeValue(GenerationHost &host, RangeBox box)
{
    return valueToInt(host.rangeText(box));
}

// The final position write: the maximum as the bar reports it now.
void finishProgress(GenerationHost &host)
{
    if (ShowProcess == 0)
        host.setProgressPosition(host.progressMaximum());
}

// One item's progress write and pump; false once the window has been closed inside the pump.
bool beginItem(GenerationHost &host, std::int32_t item)
{
    if (ShowProcess == 0)
        host.setProgressPosition(item);
    host.pumpPendingMessages();
    return !host.windowClosed();
}
} // namespace

void generateCustom(
    GenerationHost &host, std::int32_t carrierPosition, std::int32_t count, NumberList *&results)
{
    const PrefixList mobile = CarrierPrefixTable.mobile;
    const PrefixList unicom = CarrierPrefixTable.unicom;
    const PrefixList telecom = CarrierPrefixTable.telecom;

    if (ShowProcess == 0)
        host.setProgressMaximum(count);

    const PrefixList *prefixes = nullptr;
    switch (carrierPosition) {
    case 1:
        prefixes = &mobile;
        break;
    case 2:
        prefixes = &unicom;
        break;
    case 3:
        prefixes = &telecom;
        break;
    default:
        // No carrier makes no number; the bar is still left at rest, as after a run of no items.
        finishProgress(host);
        return;
    }

    for (std::int64_t item = 1; item <= count; ++item) {
        if (!beginItem(host, static_cast<std::int32_t>(item)))
            return;
        const std::int32_t middleMin = rangeValue(host, RangeBox::MiddleMin);
        const std::int32_t middleMax = rangeValue(host, RangeBox::MiddleMax);
        const std::int32_t lastMin = rangeValue(host, RangeBox::LastMin);
        const std::int32_t lastMax = rangeValue(host, RangeBox::LastMax);
        results->append(
            makeNumber(GivenRangeMode, *prefixes, middleMin, middleMax, lastMin, lastMax));
    }
    finishProgress(host);
}

void generateRandom(GenerationHost &host, std::int32_t count, NumberList *&results)
{
    const PrefixList all = CarrierPrefixTable.all;

    if (ShowProcess == 0)
        host.setProgressMaximum(count);

    for (std::int64_t item = 1; item <= count; ++item) {
        if (!beginItem(host, static_cast<std::int32_t>(item)))
            return;
        results->append(makeNumber(FullRangeMode, all));
    }
    finishProgress(host);
}
