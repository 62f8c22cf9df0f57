// A result handle: a copy of one engine scan result, owned by its request
// and valid until the request is scanned again, cleared or destroyed. It
// has no error state.
#pragma once

#include "libengine/ScanResult.h"

struct SvResult_s {
    explicit SvResult_s(const tamrix::engine::ScanResult& result) : result(result) {}

    const tamrix::engine::ScanResult result;
};
