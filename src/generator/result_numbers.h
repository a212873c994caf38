// The numbers of the last run, and whether the user chose to watch it.
#pragma once

#include <string>
#include <vector>

class NumberList {
public:
    void append(std::string number) { numbers_.push_back(std::move(number)); }
    int count() const { return static_cast<int>(numbers_.size()); }
    // 1-based.
    const std::string &at(int position) const { return numbers_[position - 1]; }

private:
    std::vector<std::string> numbers_;
};

// Created once by the program entry, emptied by each Start, released once at a normal end.
extern NumberList *ResultNumbers;
void createResultNumbers();
void emptyResultNumbers();
void releaseResultNumbers();

// 1 when the user watches the run, 0 when not; 0 at start-up.
extern int ShowProcess;
