// The program's one way of reading and writing plain files. One object holds at most one open
// file and remembers one file name that members fall back on when given an empty name. Bytes
// and characters map one to one through the ANSI code page (Windows-1252). No member throws:
// failures show in the results.
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>

class QFile;

class clsFile {
public:
    enum Mode : qint16 {
        ModeNone = 0,
        ModeInput = 1,
        ModeBinary = 2,
        ModeOutput = 4,
        ModeAppend = 8
    };

    clsFile();
    ~clsFile();
    clsFile(const clsFile &) = delete;
    clsFile &operator=(const clsFile &) = delete;

    bool DoesFileExists(const QString &fileName);
    bool DoesFolderExists(const QString &folderName) const;

    // Opening fails (false, nothing changes) while another file is open; opening the file
    // that is already open in the same mode reports true and goes on with it.
    bool OpenForInput(const QString &fileName);
    bool OpenForOutput(const QString &fileName = QString());
    bool OpenForAppend(const QString &fileName = QString());
    bool OpenForBinary(const QString &fileName = QString());

    QString GetLine();
    QString GetChar(qint32 count);
    bool FileEOF() const;
    QString GetAllLines();
    qint32 CurrentPosition() const { return m_position; }
    qint32 CurrentPosPercent() const;
    qint32 CurrentLine() const { return m_lineCount; }
    QDateTime DateTime(const QString &fileName = QString()) const;
    qint32 Length(const QString &fileName = QString()) const;
    void WriteText(const QString &text);
    void WriteLine(const QString &text);
    void CloseFile();
    QString GetBlockatPosition(qint32 start, qint32 length);
    QString GetBlock(qint32 length);
    void WriteBlockatPosition(qint32 start, const QString &data);
    void WriteBlock(const QString &data);
    void KillFile(const QString &fileName);

    // The program's temporary folder of that name (empty = "Tellaron"), with a trailing
    // separator. It is private to this running instance and this user (mode 0700, unique
    // name), and the same folder comes back on every call until RemoveTempDir.
    QString GenTempDir(const QString &folderName = QString());
    QString RemoveTempDir(const QString &folderName = QString());
    QString TempFilename(const QString &name, const QString &extension);
    bool OpenTempForOutput(const QString &name, const QString &extension);
    bool OpenTempForBinary(const QString &name, const QString &extension);
    QString UsedFilename() const { return m_fileName; }
    void LeaveTempFile() { m_temporary = false; }
    qint16 UsedFilenum() const { return m_fileNumber; }
    QString PortionFilenameOnly(const QString &path = QString()) const;
    QString PortionFiletypeOnly(const QString &path = QString()) const;
    QString DocumentClassName(const QString &fileName = QString()) const;

    Mode mode() const { return m_mode; }

private:
    bool open(const QString &resolvedName, Mode mode);
    QString resolveForWrite(const QString &fileName);
    bool readByte(char &c);

    std::unique_ptr<QFile> m_file;
    qint16 m_fileNumber = 0;
    QString m_fileName;
    Mode m_mode = ModeNone;
    qint32 m_position = 0;
    qint32 m_lineCount = 0;
    bool m_temporary = false;
};

// A free file name in TempFolder (the given name when that file does not exist, else a
// random one); the file itself is not created.
QString MakeTempFileName(const QString &extension, const QString &name = QString());

// The base folder for temporary folders: TEMP, else TMP, else the system temporary folder.
QString TempBaseFolder();

// Byte texts: every character stands for one byte in the ANSI code page (Windows-1252).
QString AnsiBytesToText(const QByteArray &bytes);
QByteArray TextToAnsiBytes(const QString &text);
