#pragma once

#include <QByteArray>
#include <QString>

class QJsonObject;

namespace registry {

struct TRegNode;

// Reads the registry file (see TStoreFormat) into a tree, checking every rule
// of the format: a file that breaks one is damaged as a whole.
class TStoreReader {
public:
    // False, with the reason in error, when bytes are no registry file; root
    // then holds what was read before the fault.
    static bool Read(const QByteArray& bytes, TRegNode& root, QString& error);

private:
    static bool ReadKey(const QJsonObject& o, TRegNode& node, QString& error);
};

}  // namespace registry
