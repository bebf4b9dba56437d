#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

/// What travels with one conversion: the font a reader starts with, and the embedded pictures by name.
class TTXDocExternals {
public:
    struct TObjectData {
        TObjectData() = default;
        /// The type is the path's extension.
        TObjectData(std::string_view name, std::string_view path);

        /// The file extension, without the dot.
        std::string type;
        /// The picture's bytes, when no file holds it.
        std::string data;
        /// The file that holds the picture; empty when the data is held here.
        std::string path;
        uint16_t width = 0; // pixels
        uint16_t height = 0;
        /// As HTML refers to it after "cid:".
        std::string name;

        bool HasContent() const { return !data.empty() || !path.empty(); }

        /// Objects are told apart by name; two without a name are the same only when they are one object.
        friend bool operator==(const TObjectData& a, const TObjectData& b)
        {
            return a.name.empty() && b.name.empty() ? &a == &b : a.name == b.name;
        }
        friend bool operator<(const TObjectData& a, const TObjectData& b)
        {
            return a.name.empty() && b.name.empty() ? std::less<>()(&a, &b) : a.name < b.name;
        }
    };

    uint32_t colour = 0xFFFFFF;
    std::string defaultFace = "Times New Roman";
    int defaultSize = 12; // points

    size_t GetObjectCount() const { return objects_.size(); }
    const TObjectData& Object(size_t index) const { return objects_[index]; }
    TObjectData& Object(size_t index) { return objects_[index]; }
    /// The object of that name, or null; an empty name finds nothing.
    const TObjectData* Find(std::string_view name) const;
    void Add(TObjectData object) { objects_.push_back(std::move(object)); }

private:
    std::vector<TObjectData> objects_;
};

/// The extension of a path, without its dot; empty when it has none.
std::string ExtensionOf(std::string_view path);

} // namespace quillet
