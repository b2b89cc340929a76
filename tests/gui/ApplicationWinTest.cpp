// What only the Windows build has: Qt's Russian texts carried inside the
// program (ApplicationTest checks the buttons they name), Windows' own
// style, and the resources of vostrel.exe that Explorer and Windows read
// (version, icon, manifest, no console).
// clang-format off
// windows.h first: the others take their types from it.
#include <windows.h>
// clang-format on
#include <QApplication>
#include <QScopeGuard>
#include <QStyle>
#include <QTranslator>
#include <QXmlStreamReader>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "gui/Application.h"
#include "gui/QtPaths.h"

namespace vostrel::gui::test {

namespace fs = std::filesystem;

namespace {

fs::path ProgramFile() {
  return ToPath(QCoreApplication::applicationDirPath() + QStringLiteral("/") +
                QStringLiteral(VOSTREL_PROGRAM_FROM_TESTS));
}

// One value of the version resource's Russian string table.
QString VersionString(const std::vector<char>& data, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  const std::wstring query = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
  if (!VerQueryValueW(data.data(), query.c_str(), &value, &length) || length == 0) return {};
  return QString::fromWCharArray(static_cast<const wchar_t*>(value)).trimmed();
}

// The bytes of a resource of the program; empty when it has none.
QByteArray ResourceBytes(HMODULE module, LPCWSTR type, LPCWSTR name) {
  HRSRC found = FindResourceW(module, name, type);
  if (!found) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes = static_cast<const char*>(LockResource(loaded));
  return bytes ? QByteArray(bytes, SizeofResource(module, found)) : QByteArray();
}

BOOL CALLBACK CountName(HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) {
  ++*reinterpret_cast<int*>(count);
  return TRUE;
}

// An icon group as it lies in a resource: a header and one entry per image.
#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE Width, Height, Colours, Reserved;
  WORD Planes, BitCount;
  DWORD Bytes;
  WORD Id;
};
struct IconGroup {
  WORD Reserved, Type, Count;
  IconGroupEntry Entries[1];
};
#pragma pack(pop)

}  // namespace

class ApplicationWinTest : public QObject {
  Q_OBJECT

 private slots:
  void qtsRussianTextsTravelInsideTheProgram() {
    QCOMPARE(QtTranslationsFolder(), QStringLiteral(":/qt-translations"));
    QTranslator texts;
    QVERIFY(texts.load(QStringLiteral(":/qt-translations/qtbase_ru.qm")));
    QCOMPARE(texts.translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
  }

  void theStyleIsWindowsOwn() {
    const QString before = QApplication::style()->name();
    UseSystemStyle();
    const QString chosen = QApplication::style()->name();
    QApplication::setStyle(before);
    QCOMPARE(chosen, QStringLiteral("windowsvista"));
  }

  void theProgramNamesItsVersionInRussian() {
    const std::wstring program = ProgramFile().native();
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), nullptr);
    QVERIFY2(size > 0, qPrintable(ToQString(ProgramFile())));
    std::vector<char> data(size);
    QVERIFY(GetFileVersionInfoW(program.c_str(), 0, size, data.data()));

    // The numbers are the ones the program's own texts show.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    QVERIFY(VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    const QString version = QStringLiteral(VOSTREL_VERSION);
    QCOMPARE(QStringLiteral("%1.%2").arg(HIWORD(fixed->dwFileVersionMS)).arg(LOWORD(fixed->dwFileVersionMS)),
             version);
    QCOMPARE(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    QCOMPARE(VersionString(data, L"FileVersion"), version);
    QCOMPARE(VersionString(data, L"ProductVersion"), version);
    QCOMPARE(VersionString(data, L"ProductName"), QStringLiteral("Vostrel"));
    QCOMPARE(VersionString(data, L"OriginalFilename"), QStringLiteral("vostrel.exe"));
    QVERIFY(VersionString(data, L"FileDescription").contains(QStringLiteral("сортировка файлов ключей")));

    // Russian in UTF-16, so Explorer finds the table.
    WORD* translation = nullptr;
    QVERIFY(VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                           &length));
    QVERIFY(length >= 4);
    QCOMPARE(translation[0], WORD{0x0419});
    QCOMPARE(translation[1], WORD{1200});
  }

  void theProgramCarriesOneManifestAndItsIcon() {
    HMODULE module = LoadLibraryExW(ProgramFile().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    QVERIFY(module);
    const auto unload = qScopeGuard([module] { FreeLibrary(module); });

    // One manifest: a second one (some MinGW builds link a default) would
    // make the link or the start fail.
    int manifests = 0;
    EnumResourceNamesW(module, RT_MANIFEST, CountName, reinterpret_cast<LONG_PTR>(&manifests));
    QCOMPARE(manifests, 1);
    const QByteArray manifest = ResourceBytes(module, RT_MANIFEST, MAKEINTRESOURCEW(1));
    // Windows refuses to start a program whose manifest is no well-formed XML.
    QXmlStreamReader xml(manifest);
    QStringList settings;
    while (!xml.atEnd()) {
      if (xml.readNext() == QXmlStreamReader::StartElement)
        settings << xml.name().toString() + QLatin1Char('=') + xml.attributes().value("name").toString() +
                        xml.attributes().value("level").toString();
      if (xml.isCharacters() && !xml.isWhitespace()) settings.last() += xml.text().toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    for (const char* setting :
         {"assemblyIdentity=Microsoft.Windows.Common-Controls", "requestedExecutionLevel=asInvoker",
          "dpiAware=true/pm", "dpiAwareness=PerMonitorV2, PerMonitor", "longPathAware=true"})
      QVERIFY2(settings.contains(QLatin1String(setting)), setting);
    QCOMPARE(settings.filter(QStringLiteral("supportedOS")).size(), 4);  // Windows 7, 8, 8.1, 10 and 11

    // The icon Explorer shows comes in every size it asks for.
    const QByteArray group = ResourceBytes(module, RT_GROUP_ICON, MAKEINTRESOURCEW(1));
    QVERIFY(group.size() >= int(sizeof(IconGroup)));
    const auto* icons = reinterpret_cast<const IconGroup*>(group.constData());
    std::set<int> sizes;
    for (int i = 0; i < icons->Count; ++i)
      sizes.insert(icons->Entries[i].Width == 0 ? 256 : icons->Entries[i].Width);
    QCOMPARE(sizes, (std::set<int>{16, 24, 32, 48, 64, 128, 256}));
  }

  void theProgramOpensNoConsole() {
    std::ifstream file(ProgramFile(), std::ios::binary);
    auto read = [&file](std::streamoff at, std::size_t bytes) {
      std::uint32_t value = 0;
      file.seekg(at);
      file.read(reinterpret_cast<char*>(&value), static_cast<std::streamsize>(bytes));
      return value;
    };
    const std::uint32_t header = read(0x3C, 4);
    QCOMPARE(read(header, 4), std::uint32_t{0x00004550});  // "PE\0\0"
    // The optional header follows the 4-byte signature and the 20-byte file
    // header; its subsystem field lies 68 bytes in.
    QCOMPARE(read(header + 4 + 20 + 68, 2), std::uint32_t{IMAGE_SUBSYSTEM_WINDOWS_GUI});
  }
};

VOSTREL_GUI_TEST(ApplicationWinTest);

}  // namespace vostrel::gui::test

#include "ApplicationWinTest.moc"
