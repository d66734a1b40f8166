import QtQuick 2.15
import Fields 1.0
File {}
