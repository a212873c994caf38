// The allocators that programs linked with the allocation hooks are tried with: the C library's,
// and others loaded ahead of it. Their libraries are named as the loader finds any library.
#pragma once

#include "platform/address_sanitizer.h"

#include <QStringList>
#include <QtTest>

namespace allocators {

// AddressSanitizer must be the first allocator of the process.
constexpr bool kPreloadWorks = !PHONEGEN_ADDRESS_SANITIZER;
constexpr const char *kPreloadSkipReason
    = "AddressSanitizer must be the process's first allocator, so no other can be preloaded";

// What the loader says about an LD_PRELOAD library it cannot find (scripts/setup.sh installs
// them).
constexpr const char *kNotPreloaded = "from LD_PRELOAD cannot be preloaded";

// Adds the column "environment" (NAME=value settings for the program) with a row per allocator.
inline void addRows()
{
    QTest::addColumn<QStringList>("environment");
    QTest::newRow("C library") << QStringList();
    QTest::newRow("jemalloc preloaded")
        << QStringList{QStringLiteral("LD_PRELOAD=libjemalloc.so.2")};
    QTest::newRow("C library's checking allocator") << QStringList{
        QStringLiteral("LD_PRELOAD=libc_malloc_debug.so.0"), QStringLiteral("MALLOC_CHECK_=3")};
}

} // namespace allocators
