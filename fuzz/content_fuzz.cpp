// A content file of any bytes: loaded, or refused with a ContentError, never a crash.
// CONTENT_KIND picks the loader: 1 levels, 2 cars, 3 adverts, 4 front end.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "ads/ad_settings.hpp"
#include "core/car_roster.hpp"
#include "core/content_error.hpp"
#include "core/json_content.hpp"
#include "frontend/frontend_settings.hpp"
#include "fuzz_input.hpp"
#include "scenes/level_data.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path file = inputFile("content.json", data, size);
    try {
#if CONTENT_KIND == 1
        game::loadModeLevels(file, 1, 6);
#elif CONTENT_KIND == 2
        game::CarRoster::load(file);
#elif CONTENT_KIND == 3
        game::loadAdSettings(file);
#else
        game::FrontendSettings::load(file);
#endif
    } catch (const game::ContentError&) {
    }
    return 0;
}
