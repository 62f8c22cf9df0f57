// Where decoders send their reports, synchronously and once each. The
// handler cannot steer the decoder: what follows a report is decided where
// it is raised. A handler that keeps a report copies it. Called from inside
// library callbacks, so onError must not throw; a throw is swallowed there.
#pragma once

#include "libbase/Virtual.h"

namespace tamrix {
namespace image {

class ImgErr;

class ImageErrorHandler : public base::Virtual {
public:
    virtual bool onError(const ImgErr& error) = 0;
};

} // namespace image
} // namespace tamrix
