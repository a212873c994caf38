// Texts of the generation run.
#pragma once

#include <cstdint>
#include <string>

// "  " + seconds with two decimals + "秒" for a run from tick t0 to tick t1; the difference is
// taken modulo 2^32, so a run across the tick count's wrap reports its true time.
std::string timeTakenText(std::uint32_t t0, std::uint32_t t1);

// "生成状态中，请等待生成结束。": the refusal of Start and Export while a run is in progress.
void showBusyBox();

// The watch-the-process question, four lines joined by CR LF.
std::string watchQuestionText();
