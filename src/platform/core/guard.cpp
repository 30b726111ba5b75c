/*
 * Turns an exception caught around a callback into one log line, rethrowing it only to choose by
 * type: a missing reference gives a warning, anything else an error.
 */
#include "platform/core/guard.h"

#include "platform/core/component.h"
#include "platform/core/log.h"

namespace sky {

void report_exception(std::exception_ptr e, const Component* where, const std::string& what) {
    const std::string place = where ? where->describe() : std::string("engine");
    try {
        std::rethrow_exception(e);
    } catch (const MissingReference& ex) {
        log::warn("{} in {}: {}", place, what, ex.what());
    } catch (const std::exception& ex) {
        log::error("{} in {}: exception: {}", place, what, ex.what());
    } catch (...) {
        log::error("{} in {}: unknown exception", place, what);
    }
}

} // namespace sky
