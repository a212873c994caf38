// PHONEGEN_ADDRESS_SANITIZER is 1 in a build with AddressSanitizer, which then owns the C
// allocator and reserves its shadow memory in the address space.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define PHONEGEN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PHONEGEN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef PHONEGEN_ADDRESS_SANITIZER
#define PHONEGEN_ADDRESS_SANITIZER 0
#endif
