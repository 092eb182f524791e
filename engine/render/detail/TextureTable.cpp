/*
 * Maps texture handles to GL textures through a slot array whose freed entries are reused. A
 * handle holds a slot index and a generation; Find checks both, and the other lookups go through
 * it, so a handle to a destroyed texture stops resolving at once. The GL name itself waits in a
 * list until FlushDestroyed. Init must come before Create.
 */
#include "engine/render/detail/TextureTable.hpp"

namespace eng::detail {

void TextureTable::Init(const GlFunctions& gl) {
    m_gl = &gl;
    gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &m_maxSize);
}

void TextureTable::Release() {
    if (m_gl == nullptr) return;
    // Must run while m_gl is still set: names waiting for deletion are no longer in any live slot,
    // so the loop below would miss them.
    FlushDestroyed();
    for (Slot& slot : m_slots)
        if (slot.alive) m_gl->DeleteTextures(1, &slot.name);
    m_slots.clear();
    m_free.clear();
    m_gl = nullptr;
}

TextureId TextureTable::Create(const Image& image, TextureOptions options) {
    if (m_gl == nullptr || !image.Valid() || image.width > m_maxSize || image.height > m_maxSize) return {};
    const GlFunctions& gl = *m_gl;
    GLuint name = 0;
    gl.GenTextures(1, &name);
    gl.BindTexture(GL_TEXTURE_2D, name);
    // Rows are tightly packed, so GL must not assume padding between them.
    gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                  image.rgba.data());
    const GLint filter = options.smooth ? GL_LINEAR : GL_NEAREST;
    const GLint wrap = options.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);

    std::uint32_t index = 0;
    if (!m_free.empty()) {
        index = m_free.back();
        m_free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(m_slots.size());
        m_slots.emplace_back();
    }
    Slot& slot = m_slots[index];
    slot.name = name;
    slot.width = image.width;
    slot.height = image.height;
    slot.alive = true;
    return {index, slot.generation};
}

bool TextureTable::Update(TextureId id, const Image& image) {
    const Slot* slot = Find(id);
    // The storage is overwritten in place, so the size must match exactly; the handle stays valid.
    if (slot == nullptr || !image.Valid() || image.width != slot->width || image.height != slot->height)
        return false;
    m_gl->BindTexture(GL_TEXTURE_2D, slot->name);
    m_gl->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    m_gl->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE,
                        image.rgba.data());
    return true;
}

void TextureTable::Destroy(TextureId id) {
    if (Find(id) == nullptr) return;
    Slot& slot = m_slots[id.index];
    // Draws already recorded may still use this name, so only the slot is released now.
    m_destroyed.push_back(slot.name);
    slot.name = 0;
    slot.alive = false;
    // Outdates existing handles before the slot is reused. On wrap-around the generation skips 0
    // and continues at 1.
    ++slot.generation;
    if (slot.generation == 0) slot.generation = 1;
    m_free.push_back(id.index);
}

GLuint TextureTable::Resolve(TextureId id) const {
    const Slot* slot = Find(id);
    return slot != nullptr ? slot->name : 0;
}

std::optional<glm::ivec2> TextureTable::Size(TextureId id) const {
    const Slot* slot = Find(id);
    if (slot == nullptr) return std::nullopt;
    return glm::ivec2{slot->width, slot->height};
}

// Call once no pending draw uses the destroyed names.
void TextureTable::FlushDestroyed() {
    if (m_gl != nullptr && !m_destroyed.empty())
        m_gl->DeleteTextures(static_cast<GLsizei>(m_destroyed.size()), m_destroyed.data());
    m_destroyed.clear();
}

const TextureTable::Slot* TextureTable::Find(TextureId id) const {
    // The range check comes first, since the index is used directly on the slot array.
    if (id.Empty() || id.index >= m_slots.size()) return nullptr;
    const Slot& slot = m_slots[id.index];
    return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}

} // namespace eng::detail
