// QML plug-in of the module Optrix.ViewCell.
#include "viewcell.h"

#include <QQmlExtensionPlugin>
#include <qqml.h>

class OptrixViewCellPlugin : public QQmlExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlExtensionInterface_iid)

public:
    // Called by the QML engine when the module is imported, with the module's name as uri.
    void registerTypes(const char *uri) override
    {
        // Makes ViewCell creatable from QML as version 1.0 of that module.
        qmlRegisterType<viewcell::ViewCell>(uri, 1, 0, "ViewCell");
    }
};

#include "viewcellplugin.moc"
