// scorelane-pictures FOLDER: draws the banner pictures and the application icon into FOLDER
// (the program's images folder), replacing what is there. The build runs it whenever it changes.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "sampledata/pictures/artwork.h"
#include "sampledata/pictures/gif_encoder.h"
#include "sampledata/pictures/palette.h"

namespace {

bool MakeBanner(const std::filesystem::path& folder, const pictures::BannerPicture& picture) {
  const pictures::RgbImage drawn = pictures::DrawBannerPicture(picture);
  if (drawn.pixels.empty()) return false;
  return pictures::WriteGif(folder / picture.fileName, pictures::Quantize(drawn));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: scorelane-pictures FOLDER\n");
    return 2;
  }
  const std::filesystem::path folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "scorelane-pictures: cannot make %s: %s\n", folder.c_str(),
                 error.message().c_str());
    return 1;
  }
  bool ok = true;
  for (const pictures::BannerPicture& picture : pictures::BannerPictures()) {
    if (MakeBanner(folder, picture)) continue;
    std::fprintf(stderr, "scorelane-pictures: cannot write %s\n", picture.fileName.c_str());
    ok = false;
  }
  if (!pictures::WriteIcon(folder / pictures::kIconFileName)) {
    std::fprintf(stderr, "scorelane-pictures: cannot write %s\n", pictures::kIconFileName);
    ok = false;
  }
  return ok ? 0 : 1;
}
