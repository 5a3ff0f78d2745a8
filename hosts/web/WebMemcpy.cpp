// The browser build's memcpy. The C library's hands every copy of 512 bytes or more to
// JavaScript (a typed array's copyWithin): a call out of WebAssembly and back each time. A busy
// frame makes a few hundred copies of a few hundred bytes to a few kilobytes (the renderer
// gathering its batches), whose calls cost more than their bytes; here those stay in
// WebAssembly, and only long copies, where the browser's own copy is the faster, go out.
// Built without link-time optimisation (see CMakeLists.txt): calls to memcpy are made by the
// code generator after the optimiser has run, so its definition must be an ordinary object.
#include <emscripten.h>

#include <cstddef>
#include <cstdint>

namespace {

// Below this many bytes a copy stays in WebAssembly.
constexpr std::size_t kOutOfLine = 4096;

typedef std::uint64_t __attribute__((__may_alias__, __aligned__(1))) Word;

}  // namespace

extern "C" {

// The C library's import (it returns nothing).
void emscripten_memcpy_big(void* dest, const void* src, std::size_t n)
    EM_IMPORT(emscripten_memcpy_big);

// no_builtin: the loops below must not become calls to memcpy.
__attribute__((no_builtin)) void* memcpy(void* __restrict dest, const void* __restrict src,
                                         std::size_t n) {
    if (n >= kOutOfLine) {
        emscripten_memcpy_big(dest, src, n);
        return dest;
    }
    auto* d = static_cast<unsigned char*>(dest);
    const auto* s = static_cast<const unsigned char*>(src);
    for (; n >= 32; n -= 32, d += 32, s += 32) {
        const Word a = reinterpret_cast<const Word*>(s)[0];
        const Word b = reinterpret_cast<const Word*>(s)[1];
        const Word c = reinterpret_cast<const Word*>(s)[2];
        const Word e = reinterpret_cast<const Word*>(s)[3];
        reinterpret_cast<Word*>(d)[0] = a;
        reinterpret_cast<Word*>(d)[1] = b;
        reinterpret_cast<Word*>(d)[2] = c;
        reinterpret_cast<Word*>(d)[3] = e;
    }
    for (; n >= 8; n -= 8, d += 8, s += 8) *reinterpret_cast<Word*>(d) = *reinterpret_cast<const Word*>(s);
    for (; n > 0; --n) *d++ = *s++;
    return dest;
}

}  // extern "C"
