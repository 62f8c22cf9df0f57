// A module of a generation whose worker threads the generation's health
// check watches: the reprocessor, and the arbiter through ArbiterKind.
// isAlive() is true while at least one worker thread runs.
#pragma once

#include "common/Module.h"

namespace tamrix {
namespace sorvane {

class WorkerKind : public common::Module {
public:
    virtual bool isAlive() const = 0;
};

} // namespace sorvane
} // namespace tamrix
