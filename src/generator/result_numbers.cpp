/*
 * Owns the single heap NumberList: emptying deletes and replaces it, and release deletes it and
 * leaves nullptr.
 */
#include "generator/result_numbers.h"

NumberList *ResultNumbers = nullptr;
int ShowProcess = 0;

void createResultNumbers()
{
    ResultNumbers = new NumberList;
}

void emptyResultNumbers()
{
    delete ResultNumbers;
    ResultNumbers = new NumberList;
}

void releaseResultNumbers()
{
    delete ResultNumbers;
    ResultNumbers = nullptr;
}
