#pragma once

#include <QStringList>

class QObject;
class QOpenGLContext;
class QQmlEngine;
class QString;

namespace Startup {

// Environment, Controls style, application identity and attributes: what
// must be in place before the application object is constructed.
void prepareProcess();

// Qt Quick's software renderer where no OpenGL context can be made (a
// remote session, a machine without a GPU driver) or where OpenGL itself
// rasterises on the CPU, unless a renderer was chosen through the
// environment. Needs the application object.
void chooseSceneGraphBackend();

// The GL_RENDERER text of a created context; empty if it cannot be read.
QString openGLRenderer(QOpenGLContext *context);

// Whether an OpenGL renderer name is one of Mesa's CPU rasterisers.
bool isSoftwareRasterizer(const QString &renderer);

// Library search paths: the working directory and the plug-in folder.
void addLibraryPaths();

// The folder where the playback plug-ins are built.
QString pluginFolder();

// File selector and the three import paths, in their fixed order.
void configureEngine(QQmlEngine *engine, QObject *selectorParent);

// Writes the release version into StoreProvider once the root document has
// loaded (the document's own default is only a placeholder).
void stampVersion(QQmlEngine *engine);

// The recordings named by the program's arguments (without the program
// itself) as absolute local paths; "file:" URLs, as file managers may pass
// them, become paths too.
QStringList commandLineFiles(const QStringList &arguments);

} // namespace Startup
