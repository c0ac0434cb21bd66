#include "qmltypes.h"

#include <QCoreApplication>

// Defined in one file so that the routines run in this order inside the
// application object's constructor: the import service and its future type
// first, the future bridge (which installs the built-in future types) last.
static void registerVideoImporter()
{
    registerVideoImporterTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerVideoImporter)

static void registerFile()
{
    registerFileTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerFile)

static void registerWindowHelper()
{
    registerWindowHelperTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerWindowHelper)

static void registerValidationSession()
{
    registerValidationSessionTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerValidationSession)

static void registerSeriesFiller()
{
    registerSeriesFillerTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerSeriesFiller)

static void registerSoftwareVideoOutput()
{
    registerSoftwareVideoOutputTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerSoftwareVideoOutput)

static void registerQuickFuture()
{
    registerQuickFutureTypes();
}
Q_COREAPP_STARTUP_FUNCTION(registerQuickFuture)
