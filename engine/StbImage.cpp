// The PNG decoder for builds that have no stb library to link (the browser): compiled here
// from stb's header, PNG only.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>
