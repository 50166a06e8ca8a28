#pragma once
// Stands in for an ad the network has loaded: shows nothing, counts how often it was shown.
#include "platform/services/AdNetwork.h"

namespace vxtest {

class LoadedAd : public vx::Ad {
 public:
  LoadedAd() : vx::Ad(nullptr, vx::AdKind::Rewarded, "") {}
  bool loaded = true;
  int shows = 0;
  bool IsLoaded() const override { return loaded; }
  void Show() override { ++shows; }
};

}  // namespace vxtest
