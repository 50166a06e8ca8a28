#pragma once
// The named pictures of a canvas. Put on the canvas' object; its images whose `picture` names
// an entry draw that picture (tinted by the image colour), the others draw as plain fills.
// Pictures can be added up front or made on first use by a source, so runs that never draw
// never make them.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/render/scene/Image.h"

namespace vx {

class PictureSet : public Component {
 public:
  // Null when it has no picture of that name.
  using Source = std::function<std::shared_ptr<const PixelImage>(std::string_view name)>;

  // Keeps the picture; a later one under the same name replaces it.
  void Add(std::string name, std::shared_ptr<const PixelImage> picture) { pictures_[std::move(name)] = std::move(picture); }
  void SetSource(Source source) { source_ = std::move(source); }

  // The picture, asking the source once for a name not seen yet; null if there is none.
  const PixelImage* Find(std::string_view name) const {
    auto it = pictures_.find(name);
    if (it == pictures_.end()) {
      if (!source_) return nullptr;
      it = pictures_.emplace(std::string(name), source_(name)).first;
    }
    return it->second.get();
  }

 private:
  mutable std::map<std::string, std::shared_ptr<const PixelImage>, std::less<>> pictures_;
  Source source_;
};

}  // namespace vx
