// NIF mesh fixtures built in code.
#include "support/nif_builder.h"

#include <string_view>

namespace zv::test {
namespace {

// Appends little-endian integers and length-prefixed strings to a byte vector.
class NifWriter {
public:
    void U8(std::uint8_t value) { bytes.push_back(value); }
    void U16(std::uint16_t value) {
        U8(static_cast<std::uint8_t>(value & 0xFF));
        U8(static_cast<std::uint8_t>(value >> 8));
    }
    void U32(std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) {
            U8(static_cast<std::uint8_t>((value >> shift) & 0xFF));
        }
    }
    void I32(std::int32_t value) { U32(static_cast<std::uint32_t>(value)); }
    void F32One() { U32(0x3F800000U); }
    void Raw(std::string_view text) { bytes.insert(bytes.end(), text.begin(), text.end()); }
    void String(std::string_view text) {
        U32(static_cast<std::uint32_t>(text.size()));
        Raw(text);
    }
    // The fields every object with a name has: name, extra-data link, controller link.
    void ObjectHeader(std::string_view type, std::string_view name) {
        String(type);
        String(name);
        I32(-1);
        I32(-1);
    }
    // Translation, rotation (identity), scale.
    void Transform() {
        for (int i = 0; i < 3; ++i) U32(0);
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 3; ++col) {
                if (row == col) {
                    F32One();
                } else {
                    U32(0);
                }
            }
        }
        F32One();
    }

    std::vector<std::uint8_t> bytes;
};

constexpr std::string_view kHeaderLine = "NetImmerse File Format, Version 4.0.0.2\n";

void WriteNode(NifWriter& out, std::string_view name, std::uint32_t children) {
    out.ObjectHeader("NiNode", name);
    out.U16(0);  // flags
    out.Transform();
    out.U32(0);  // velocity
    out.U32(0);
    out.U32(0);
    out.U32(0);  // properties
    out.U8(0);   // no bounding volume
    out.U32(children);
    for (std::uint32_t i = 0; i < children; ++i) out.I32(static_cast<std::int32_t>(i + 1));
    out.U32(0);  // effects
}

void WriteTriShape(NifWriter& out, std::string_view name) {
    out.ObjectHeader("NiTriShape", name);
    out.U16(4);
    out.Transform();
    out.U32(0);
    out.U32(0);
    out.U32(0);
    out.U32(1);  // one property
    out.I32(2);
    out.U8(0);
    out.I32(3);   // data
    out.I32(-1);  // skin
}

void WriteTexturingProperty(NifWriter& out, std::int32_t sourceLink) {
    out.ObjectHeader("NiTexturingProperty", "");
    out.U16(0);
    out.U32(2);  // apply mode
    out.U32(7);  // texture count
    out.U8(1);   // has base texture
    out.I32(sourceLink);
    out.U32(3);  // clamp mode
    out.U32(2);  // filter mode
    out.U32(0);  // uv set
    out.U16(0xFFB5);
    out.U16(0x0101);
    for (int i = 0; i < 6; ++i) out.U8(0);  // no further textures
}

void WriteSourceTexture(NifWriter& out, const NifTexture& texture, std::int32_t pixelLink) {
    out.ObjectHeader("NiSourceTexture", texture.objectName);
    if (texture.external) {
        out.U8(1);
        out.String(texture.fileName);
    } else if (!texture.fileName.empty()) {
        out.U8(0);
        out.String(texture.fileName);
    } else {
        out.U8(0);
        out.U8(1);  // use internal
        out.I32(pixelLink);
    }
    out.U32(5);  // pixel layout
    out.U32(2);  // mipmaps
    out.U32(3);  // alpha format
    out.U8(1);   // static
}

void WriteMaterial(NifWriter& out) {
    out.ObjectHeader("NiMaterialProperty", "Material");
    out.U16(1);
    for (int i = 0; i < 12; ++i) out.F32One();  // colours
    out.F32One();  // glossiness
    out.F32One();  // alpha
}

void WriteTriShapeData(NifWriter& out) {
    out.String("NiTriShapeData");
    out.U16(3);  // vertices
    out.U8(1);
    for (int i = 0; i < 9; ++i) out.U32(static_cast<std::uint32_t>(i) * 0x01000000U);
    out.U8(0);  // no normals
    for (int i = 0; i < 4; ++i) out.U32(0);  // center and radius
    out.U8(0);  // no colours
    out.U16(1);  // uv sets
    out.U8(1);
    for (int i = 0; i < 6; ++i) out.U32(0);
    out.U16(1);  // triangles
    out.U32(3);
    out.U16(0);
    out.U16(1);
    out.U16(2);
    out.U16(0);  // match groups
}

}  // namespace

std::vector<std::uint8_t> BuildNif(const std::vector<NifTexture>& textures) {
    NifWriter out;
    const auto blockCount = static_cast<std::uint32_t>(4 + 2 * textures.size() + 1);
    out.Raw(kHeaderLine);
    out.U32(0x04000002U);
    out.U32(blockCount);

    WriteNode(out, "Scene Root", 1);
    WriteTriShape(out, "Shape01");
    WriteMaterial(out);
    WriteTriShapeData(out);
    std::int32_t link = 4;
    for (const NifTexture& texture : textures) {
        WriteTexturingProperty(out, link + 1);
        WriteSourceTexture(out, texture, link + 2);
        link += 2;
    }
    out.ObjectHeader("NiAlphaProperty", "");
    out.U16(0x00ED);
    out.U8(0);

    out.U32(1);  // one root
    out.I32(0);
    return std::move(out.bytes);
}

}  // namespace zv::test
