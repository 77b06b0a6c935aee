#pragma once

#include <QStringView>

// Whether a name is a reserved word of MySQL 8.0 or of MariaDB (letter case
// aside): such a name must be quoted wherever the server reads a name.
bool IsMysqlReservedWord(QStringView name);
