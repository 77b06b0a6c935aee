/*
 * Runs a script through TUniScript on the borrowed connection and reports success. A failing
 * statement aborts the script and becomes an exception that names the script line.
 */
#include "UUniSqlExecutor.h"

#include "UDBUtil.h"
#include "base/UException.h"
#include "base/ULog.h"

TUniSqlExecutor::TUniSqlExecutor() : FScript(std::make_unique<TUniScript>())
{
    FScript->SetOnError([this](TUniScript*, const Exception& error, const QString&, TErrorAction& action) {
        ScriptError(error, action);
    });
}

TUniSqlExecutor::~TUniSqlExecutor() = default;

bool TUniSqlExecutor::ExecuteSql(const QString& script)
{
    TLog::GetLogger()->Debug(script);
    // Reset on every run, since ScriptError clears it and the flag outlives the call.
    FSuccess = true;
    FScript->SetConnection(FConnection);
    FScript->SetSQL(script);
    FScript->SetSplit(Split());
    FScript->Execute();
    // Also false when the stop check ended the script early.
    const bool result = FSuccess && !FScript->Stopped();
    if (FScript->Connection())
        Reconnect(*FScript->Connection());
    return result;
}

void TUniSqlExecutor::ScriptError(const Exception& error, TErrorAction& action)
{
    action = eaAbort;
    FSuccess = false;
    throw Exception(error.Message() + QStringLiteral(" at line ") + QString::number(FScript->CurrentLine())
                    + QStringLiteral(" of the script"));
}
