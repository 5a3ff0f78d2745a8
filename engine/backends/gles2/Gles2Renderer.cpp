// GL state is sent only when it changes, from batch to batch and from frame to frame; batches
// arrive already merged by texture and blend function, so a frame is a handful of draw calls,
// each with its upload and attribute pointers and little else.
#include "engine/backends/gles2/Gles2Renderer.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/Log.h"
#include "engine/Texture2D.h"

namespace bw {

namespace {

const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_projection;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    v_color = a_color;
    v_texCoord = a_texCoord;
    gl_Position = u_projection * vec4(a_position, 0.0, 1.0);
}
)";

// Vertex colours and textures are both premultiplied, so a plain product is right.
const char* kTexturedFragment = R"(
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = v_color * texture2D(u_texture, v_texCoord);
}
)";

const char* kPlainFragment = R"(
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

// Upright quads drawn as instances of a four-corner strip, one RectQuad each (ES 3 / WebGL 2).
// The corners are the record's own numbers, as RectQuad::toVertices takes them, and br's
// texture coordinate is bl + tr - tl in whole 16-bit steps, so nothing is rounded on the way.
const char* kRectVertexShader = R"(
in vec4 a_rect;
in vec4 a_color;
in uvec4 a_texLeft;
in uvec2 a_texTopRight;
uniform mat4 u_projection;
out lowp vec4 v_color;
out mediump vec2 v_texCoord;
void main() {
    // Strip order: tl, bl, tr, br.
    bool right = gl_VertexID >= 2;
    bool bottom = gl_VertexID == 1 || gl_VertexID == 3;
    vec2 p = vec2(right ? a_rect.z : a_rect.x, bottom ? a_rect.y : a_rect.w);
    uvec2 tl = a_texLeft.xy, bl = a_texLeft.zw, tr = a_texTopRight;
    uvec2 t = right ? (bottom ? bl + tr - tl : tr) : (bottom ? bl : tl);
    v_color = a_color;
    v_texCoord = vec2(t) / 65535.0;
    gl_Position = u_projection * vec4(p, 0.0, 1.0);
}
)";

const char* kRectTexturedFragment = R"(
in lowp vec4 v_color;
in mediump vec2 v_texCoord;
uniform sampler2D u_texture;
out vec4 fragColor;
void main() {
    fragColor = v_color * texture(u_texture, v_texCoord);
}
)";

const char* kRectPlainFragment = R"(
in lowp vec4 v_color;
out vec4 fragColor;
void main() {
    fragColor = v_color;
}
)";

// "OpenGL ES 3.2 Mesa …" natively, "OpenGL ES 3.0 (WebGL 2.0 …)" in a browser.
bool contextIsEs3() {
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    constexpr char kPrefix[] = "OpenGL ES ";
    if (!version || std::strncmp(version, kPrefix, sizeof kPrefix - 1) != 0) return false;
    return std::atoi(version + sizeof kPrefix - 1) >= 3;
}

GLenum glFactor(BlendFactor f) {
    return static_cast<GLenum>(blendFactorToGL(f));
}

// `version` is the shader's first line ("" for GLSL ES 1.00).
unsigned compile(GLenum type, const char* version, const char* source) {
    const GLuint shader = glCreateShader(type);
    // WebGL and GLES want a precision for floats in fragment shaders.
    const char* sources[3] = {
        version, type == GL_FRAGMENT_SHADER ? "precision mediump float;\n" : "", source};
    glShaderSource(shader, 3, sources, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        logMessage(">>> GLES2 shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Orthographic projection of world [0, w] x [0, h] onto clip space, y up (or down: flipped).
void orthographic(float w, float h, bool flipped, float out[16]) {
    for (int i = 0; i < 16; ++i) out[i] = 0;
    out[0] = 2.0f / w;
    out[5] = (flipped ? -2.0f : 2.0f) / h;
    out[10] = -1.0f;
    out[12] = -1.0f;
    out[13] = flipped ? 1.0f : -1.0f;
    out[15] = 1.0f;
}

Gles2Renderer* liveRenderer = nullptr;

}  // namespace

Gles2Renderer::Gles2Renderer(bool instancedQuads) {
    ready_ = buildProgram(textured_, kVertexShader, kTexturedFragment, true) &&
             buildProgram(plain_, kVertexShader, kPlainFragment, false);
    if (ready_ && instancedQuads && contextIsEs3() &&
        buildProgram(rectTextured_, kRectVertexShader, kRectTexturedFragment, true, true) &&
        buildProgram(rectPlain_, kRectVertexShader, kRectPlainFragment, false, true)) {
        // The instances' attributes live in a vertex array of their own, so the vertices'
        // draws keep the default one as it was.
        glGenVertexArrays(1, &rectArrays_);
        glBindVertexArray(rectArrays_);
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        boundVertexArray_ = 0;
        setTakesRectQuads(true);
    }
    // Every vertex batch has positions and colours.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glGenBuffers(1, &vertices_.buffer);
    glGenBuffers(1, &indices_.buffer);
    // Every batch of quads draws with the same indices (quad q's two triangles at vertex 4q):
    // they go to the GPU once.
    glGenBuffers(1, &quadIndexBuffer_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIndexBuffer_);
    constexpr std::size_t kQuads = 65535 / 4;
    std::vector<std::uint16_t> quadIndices;
    quadIndices.reserve(kQuads * 6);
    for (std::size_t q = 0; q < kQuads; ++q)
        for (std::uint16_t k : {0, 1, 2, 3, 2, 1})
            quadIndices.push_back(static_cast<std::uint16_t>(q * 4 + k));
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(quadIndices.size() * sizeof(std::uint16_t)),
                 quadIndices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    boundElements_ = 0;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    if (maxSize > 0) maxTextureSize_ = maxSize;
    liveRenderer = this;
    Texture2D::setDestroyHook([](const Texture2D& t) {
        if (liveRenderer) liveRenderer->forget(t.getId());
    });
}

Gles2Renderer::~Gles2Renderer() {
    Texture2D::setDestroyHook(nullptr);
    liveRenderer = nullptr;
    for (auto& [id, t] : textures_) {
        if (t.framebuffer) glDeleteFramebuffers(1, &t.framebuffer);
        glDeleteTextures(1, &t.texture);
    }
    glDeleteBuffers(1, &vertices_.buffer);
    glDeleteBuffers(1, &indices_.buffer);
    glDeleteBuffers(1, &quadIndexBuffer_);
    for (Program* p : {&textured_, &plain_, &rectTextured_, &rectPlain_})
        if (p->id) glDeleteProgram(p->id);
    if (rectArrays_) glDeleteVertexArrays(1, &rectArrays_);
}

bool Gles2Renderer::buildProgram(Program& p, const char* vertexSource, const char* fragmentSource,
                                 bool textured, bool es3) {
    const char* version = es3 ? "#version 300 es\n" : "";
    const unsigned vs = compile(GL_VERTEX_SHADER, version, vertexSource);
    const unsigned fs = compile(GL_FRAGMENT_SHADER, version, fragmentSource);
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glBindAttribLocation(p.id, 0, es3 ? "a_rect" : "a_position");
    glBindAttribLocation(p.id, 1, "a_color");
    glBindAttribLocation(p.id, 2, es3 ? "a_texLeft" : "a_texCoord");
    if (es3) glBindAttribLocation(p.id, 3, "a_texTopRight");
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[1024] = {};
        glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
        logMessage(">>> GLES2 program does not link: %s", info);
        glDeleteProgram(p.id);
        p.id = 0;
        return false;
    }
    p.position = 0;
    p.color = 1;
    p.texCoord = textured ? 2 : -1;
    p.projection = glGetUniformLocation(p.id, "u_projection");
    if (textured) {
        // Texture unit 0, for good.
        glUseProgram(p.id);
        glUniform1i(glGetUniformLocation(p.id, "u_texture"), 0);
        boundProgram_ = p.id;
    }
    return true;
}

void Gles2Renderer::forget(std::uint32_t textureId) {
    const auto it = textures_.find(textureId);
    if (it == textures_.end()) return;
    // GL unbinds what it deletes, and a later texture may get the same name.
    if (boundTexture_ == it->second.texture) boundTexture_ = ~0u;
    if (it->second.framebuffer) {
        if (boundFramebuffer_ == it->second.framebuffer) boundFramebuffer_ = ~0u;
        glDeleteFramebuffers(1, &it->second.framebuffer);
    }
    glDeleteTextures(1, &it->second.texture);
    textures_.erase(it);
}

Gles2Renderer::GlTexture& Gles2Renderer::glTextureFor(const Texture2D& texture) {
    auto [it, created] = textures_.try_emplace(texture.getId());
    GlTexture& t = it->second;
    if (!created) return t;
    glGenTextures(1, &t.texture);
    glBindTexture(GL_TEXTURE_2D, t.texture);
    boundTexture_ = t.texture;
    // WebGL 1 has no mipmaps or repeat for sizes that are not powers of two: keep to clamp
    // and linear filtering, which every texture here is happy with.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const std::vector<std::uint8_t>& pixels = texture.getPixels();
    const int w = texture.getPixelsWide(), h = texture.getPixelsHigh();
    const char* name = texture.getPath().empty() ? "(made in memory)" : texture.getPath().c_str();
    if (w > maxTextureSize_ || h > maxTextureSize_) {
        // Left without an image (it samples as opaque black) rather than handed to a driver
        // that would refuse it.
        logMessage(">>> GLES2: texture %s is %dx%d texels, more than this GPU's %d; not uploaded",
                   name, w, h, maxTextureSize_);
    } else {
        // Earlier errors are not this upload's; a lost context keeps answering, so stop early.
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        }
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.empty() ? nullptr : pixels.data());
        if (const GLenum error = glGetError(); error != GL_NO_ERROR)
            logMessage(">>> GLES2: texture %s (%dx%d texels) did not upload: GL error 0x%04x", name,
                       w, h, static_cast<unsigned>(error));
    }
    // The GPU has its copy now; the packs' CPU pixels are tens of megabytes a phone can use
    // better. (The texture hands its pixels to us for exactly this.)
    const_cast<Texture2D&>(texture).releasePixels();
    if (texture.isRenderTarget()) {
        glGenFramebuffers(1, &t.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            logMessage(">>> GLES2: render target %dx%d is not complete", texture.getPixelsWide(),
                       texture.getPixelsHigh());
        boundFramebuffer_ = surfaces_.empty() ? 0 : surfaces_.back().framebuffer;
        glBindFramebuffer(GL_FRAMEBUFFER, boundFramebuffer_);
    }
    return t;
}

void Gles2Renderer::applySurface(const Surface& s) {
    if (boundFramebuffer_ != s.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
        boundFramebuffer_ = s.framebuffer;
    }
    // The host sets the viewport too (when the window's size changes), so it is always sent.
    glViewport(0, 0, s.pixelWidth, s.pixelHeight);
    projection_ = Projection{s.worldWidth, s.worldHeight, s.flipped};
}

void Gles2Renderer::useProgram(Program& p) {
    if (boundProgram_ != p.id) {
        glUseProgram(p.id);
        boundProgram_ = p.id;
    }
    if (p.uploaded == projection_) return;
    float projection[16];
    orthographic(projection_.worldWidth, projection_.worldHeight, projection_.flipped, projection);
    glUniformMatrix4fv(p.projection, 1, GL_FALSE, projection);
    p.uploaded = projection_;
}

void Gles2Renderer::bindTexture(unsigned texture) {
    if (boundTexture_ == texture) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
}

void Gles2Renderer::blendFunc(unsigned src, unsigned dst) {
    if (blendSrc_ == src && blendDst_ == dst) return;
    glBlendFunc(src, dst);
    blendSrc_ = src;
    blendDst_ = dst;
}

void Gles2Renderer::bindVertexArray(unsigned array) {
    // Vertex arrays are there only where rectArrays_ is (ES 3 / WebGL 2).
    if (!rectArrays_ || boundVertexArray_ == array) return;
    glBindVertexArray(array);
    boundVertexArray_ = array;
}

void Gles2Renderer::enableTexCoords(bool on) {
    if (texCoordsOn_ == static_cast<int>(on)) return;
    if (on)
        glEnableVertexAttribArray(2);
    else
        glDisableVertexAttribArray(2);
    texCoordsOn_ = on;
}

void Gles2Renderer::setScissorTest(bool on) {
    if (scissorOn_ == static_cast<int>(on)) return;
    if (on)
        glEnable(GL_SCISSOR_TEST);
    else
        glDisable(GL_SCISSOR_TEST);
    scissorOn_ = on;
}

void Gles2Renderer::onBeginFrame(Size viewSize) {
    // Asking GL for its viewport waits for the GPU in a browser (a round trip to the GPU
    // process), so the size the host gave is used where it gave one.
    GLint viewport[4] = {0, 0, windowPixels()[0], windowPixels()[1]};
    if (viewport[2] <= 0) glGetIntegerv(GL_VIEWPORT, viewport);
    Surface window;
    window.worldWidth = viewSize.width > 0 ? viewSize.width : static_cast<float>(viewport[2]);
    window.worldHeight = viewSize.height > 0 ? viewSize.height : static_cast<float>(viewport[3]);
    window.pixelWidth = viewport[2];
    window.pixelHeight = viewport[3];
    surfaces_.assign(1, window);
    if (!fixedStateSet_) {
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glActiveTexture(GL_TEXTURE0);
        fixedStateSet_ = true;
    }
    setScissorTest(false);
    for (Stream* s : {&vertices_, &indices_}) {
        s->lastFrameBytes = s->frameBytes;
        s->frameBytes = 0;
    }
    applySurface(window);
}

void Gles2Renderer::onEndFrame() {
    setScissorTest(false);
    surfaces_.clear();
}

void Gles2Renderer::drawBatch(const DrawBatch& batch) {
    if (!ready_ || batch.vertexCount == 0 || surfaces_.empty()) return;
    if (batch.rects) {
        drawRects(batch);
        return;
    }
    bindVertexArray(0);
    Program& p = batch.texture ? textured_ : plain_;
    useProgram(p);
    if (batch.texture) bindTexture(glTextureFor(*batch.texture).texture);
    blendFunc(glFactor(batch.blend.src), glFactor(batch.blend.dst));

    const std::size_t at =
        write(vertices_, GL_ARRAY_BUFFER, batch.vertices, batch.vertexCount * sizeof(Vertex));
    const GLsizei stride = sizeof(Vertex);
    const auto offset = [at](std::size_t field) {
        return reinterpret_cast<const void*>(at + field);
    };
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, offset(offsetof(Vertex, position)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset(offsetof(Vertex, color)));
    enableTexCoords(p.texCoord >= 0);
    if (p.texCoord >= 0)
        glVertexAttribPointer(2, 2, GL_UNSIGNED_SHORT, GL_TRUE, stride,
                              offset(offsetof(Vertex, texCoord)));

    if (batch.primitive == Primitive::TriangleStrip) {
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(batch.vertexCount));
    } else if (batch.quadIndices) {
        bindElements(quadIndexBuffer_);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                       nullptr);
    } else {
        bindElements(indices_.buffer);
        const std::size_t from = write(indices_, GL_ELEMENT_ARRAY_BUFFER, batch.indices,
                                       batch.indexCount * sizeof(std::uint16_t));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(from));
    }
}

void Gles2Renderer::drawRects(const DrawBatch& batch) {
    Program& p = batch.texture ? rectTextured_ : rectPlain_;
    useProgram(p);
    if (batch.texture) bindTexture(glTextureFor(*batch.texture).texture);
    blendFunc(glFactor(batch.blend.src), glFactor(batch.blend.dst));
    const std::size_t at =
        write(vertices_, GL_ARRAY_BUFFER, batch.rects, batch.rectCount * sizeof(RectQuad));
    const GLsizei stride = sizeof(RectQuad);
    const auto offset = [at](std::size_t field) {
        return reinterpret_cast<const void*>(at + field);
    };
    bindVertexArray(rectArrays_);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, offset(offsetof(RectQuad, x0)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          offset(offsetof(RectQuad, color)));
    glVertexAttribIPointer(2, 4, GL_UNSIGNED_SHORT, stride, offset(offsetof(RectQuad, tl)));
    glVertexAttribIPointer(3, 2, GL_UNSIGNED_SHORT, stride, offset(offsetof(RectQuad, tr)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(batch.rectCount));
}

// The element binding belongs to the vertex array: it is only ever changed with the default
// one bound.
void Gles2Renderer::bindElements(unsigned buffer) {
    if (boundElements_ == buffer) return;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    boundElements_ = buffer;
}

void Gles2Renderer::bindArrayBuffer(unsigned buffer) {
    if (boundArray_ == buffer) return;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    boundArray_ = buffer;
}

void Gles2Renderer::renew(Stream& s, unsigned target, std::size_t least) {
    constexpr std::size_t kSmallest = 64 * 1024;
    s.capacity = std::max({s.capacity, least, kSmallest});
    glBufferData(target, static_cast<GLsizeiptr>(s.capacity), nullptr, GL_STREAM_DRAW);
    s.used = 0;
}

std::size_t Gles2Renderer::write(Stream& s, unsigned target, const void* data, std::size_t bytes) {
    // Offsets stay 4-byte aligned, as vertex attributes want them.
    const std::size_t size = (bytes + 3) / 4 * 4;
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        bindElements(s.buffer);
    else
        bindArrayBuffer(s.buffer);
    // Full: fresh storage, room for two frames like the last one or this one so far.
    if (s.used + size > s.capacity)
        renew(s, target, 2 * std::max(s.lastFrameBytes, s.frameBytes + size));
    glBufferSubData(target, static_cast<GLintptr>(s.used), static_cast<GLsizeiptr>(bytes), data);
    const std::size_t at = s.used;
    s.used += size;
    s.frameBytes += size;
    return at;
}

void Gles2Renderer::setScissor(const Rect* worldRect) {
    if (!worldRect || surfaces_.empty()) {
        setScissorTest(false);
        return;
    }
    const Surface& s = surfaces_.back();
    const float sx = s.pixelWidth / s.worldWidth, sy = s.pixelHeight / s.worldHeight;
    const float x = worldRect->origin.x * sx, w = worldRect->size.width * sx;
    const float h = worldRect->size.height * sy;
    // Scissor boxes count from the framebuffer's bottom row.
    const float y = s.flipped ? (s.worldHeight - worldRect->origin.y - worldRect->size.height) * sy
                              : worldRect->origin.y * sy;
    setScissorTest(true);
    glScissor(static_cast<GLint>(x), static_cast<GLint>(y), static_cast<GLsizei>(w + 0.5f),
              static_cast<GLsizei>(h + 0.5f));
}

void Gles2Renderer::beginTarget(const Texture2D& target, const Color4F* clear) {
    GlTexture& t = glTextureFor(target);
    Surface s;
    s.worldWidth = static_cast<float>(target.getPixelsWide());
    s.worldHeight = static_cast<float>(target.getPixelsHigh());
    s.pixelWidth = target.getPixelsWide();
    s.pixelHeight = target.getPixelsHigh();
    s.flipped = true;
    s.framebuffer = t.framebuffer;
    surfaces_.push_back(s);
    setScissorTest(false);
    applySurface(s);
    if (clear) {
        glClearColor(clear->r, clear->g, clear->b, clear->a);
        glClear(GL_COLOR_BUFFER_BIT);
    }
}

void Gles2Renderer::endTarget() {
    if (surfaces_.size() <= 1) return;
    surfaces_.pop_back();
    applySurface(surfaces_.back());
}

}  // namespace bw
