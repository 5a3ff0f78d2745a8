// PNG bytes, decoded as the texture loader decodes an image file. Bytes are either refused or
// give a texture whose pixels fill its size exactly and are premultiplied.
#include <cstdint>
#include <string>

#include "EngineFuzz.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bwfuzz::silenceEngineLog();
    const bwfuzz::NothingOutlives nothingOutlives;
    {
        bw::RefPtr<bw::Texture2D> texture(
            bw::Texture2D::createWithEncodedData(data, size, "fuzz.png"));
        if (texture) {
            const int w = texture->getPixelsWide(), h = texture->getPixelsHigh();
            BW_FUZZ_CHECK(w > 0 && h > 0, "a texture without a size");
            const std::vector<std::uint8_t>& px = texture->getPixels();
            BW_FUZZ_CHECK(
                px.size() == static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4,
                "pixels that do not fill the texture");
            for (std::size_t i = 0; i < px.size(); i += 4)
                BW_FUZZ_CHECK(
                    px[i] <= px[i + 3] && px[i + 1] <= px[i + 3] && px[i + 2] <= px[i + 3],
                    "a colour brighter than its alpha (not premultiplied)");
        }
    }
    return 0;
}
