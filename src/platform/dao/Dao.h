// The data-access layer in one include.
#pragma once

#include "platform/dao/DaoError.h"
#include "platform/dao/Database.h"
#include "platform/dao/Field.h"
#include "platform/dao/Recordset.h"
#include "platform/dao/TableDef.h"
#include "platform/dao/Transaction.h"
