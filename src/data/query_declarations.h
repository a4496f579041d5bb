#pragma once
// The query objects of the data module, each with its fixed column list.
#include "data/query_object.h"

#include <memory>
#include <vector>

namespace quelvara {

// Every query object, created on runner, in the order the data module lists them.
std::vector<std::unique_ptr<QueryObject>> createQueryObjects(const SqlRunner &runner);

} // namespace quelvara
