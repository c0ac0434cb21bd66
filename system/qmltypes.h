#pragma once

// Registration of the native QML types. Each service defines its routine in
// its own file; qmltypes.cpp queues them, in a fixed order, as start-up
// routines of the application object.
void registerVideoImporterTypes();
void registerFileTypes();
void registerWindowHelperTypes();
void registerValidationSessionTypes();
void registerSeriesFillerTypes();
void registerSoftwareVideoOutputTypes();
void registerQuickFutureTypes();
