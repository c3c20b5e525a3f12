/*
 * Routes every unpack, checksum and table request to KzipUnpack and sends its log lines to the
 * updater log. The two path-based calls go through unpack(), which picks plain paths or a
 * descriptor walk depending on whether the output folder is one of the agent's folders. The
 * descriptor-based calls hand the unpacker a lambda that yields a new duplicate of the caller's
 * output folder on each call. The header promises that the caller's own descriptors stay open.
 */
#include "CKW_Kzip.h"

#include "CUP_Log.h"
#include "KzipUnpack.h"
#include "UpdaterApp.h"
#include "FolderSteps.h"

#include <unistd.h>

namespace {

// Temporary files of every path-based unpack go here, below the data root; the header leaves
// creating this folder to the caller.
QString uncompressFolder()
{
    return UpdaterApp::GetAppDateRootPath() + QStringLiteral("updater/uncompress/");
}

void agentLog(const QString& line)
{
    CUP_Log::PrintLog(line);
}

int unpack(const QString& package, const QString& outputFolder, KzipUnpack::Form form)
{
    // A folder of the caller's own choosing is taken as its path leads.
    if (!UpdaterApp::IsAgentFolderPath(outputFolder))
        return KzipUnpack::unpack(package, outputFolder, uncompressFolder(), form, agentLog);
    // The agent's folders are reached from the data folder down without
    // following a link, and the unpack works relative to what was reached:
    // a link planted at any level cannot send the package elsewhere.
    const int temp = UpdaterApp::OpenAgentFolder(uncompressFolder(), Platform::FolderWalk::Open);
    // The output folder is opened only when the unpacker calls the lambda, with the MakeOwn walk,
    // while the temporary folder is opened here with the plain Open walk.
    const int result = KzipUnpack::unpackInto(
        package, [&outputFolder] { return UpdaterApp::OpenAgentFolder(outputFolder, Platform::FolderWalk::MakeOwn); },
        temp, form, agentLog);
    // A failed open leaves a negative value: it is still passed to unpackInto above, but only a
    // real descriptor is closed here.
    if (temp >= 0)
        ::close(temp);
    return result;
}

} // namespace

CKW_Kzip::CKW_Kzip() = default;

CKW_Kzip::~CKW_Kzip() = default;

int CKW_Kzip::Unzip2(QString& package, QString& outputFolder)
{
    return unpack(package, outputFolder, KzipUnpack::Form::Current);
}

int CKW_Kzip::Unzip2From(int packageFd, int outputFolderFd, int tempFolderFd)
{
    return KzipUnpack::unpackFrom(
        packageFd, [outputFolderFd] { return Platform::duplicateFd(outputFolderFd); }, tempFolderFd,
        KzipUnpack::Form::Current, agentLog);
}

int CKW_Kzip::Unzip2Into(const QString& package, int outputFolderFd, int tempFolderFd)
{
    return KzipUnpack::unpackInto(
        package, [outputFolderFd] { return Platform::duplicateFd(outputFolderFd); }, tempFolderFd,
        KzipUnpack::Form::Current, agentLog);
}

int CKW_Kzip::Unzip(QString& package, QString& outputFolder)
{
    return unpack(package, outputFolder, KzipUnpack::Form::Legacy);
}

bool CKW_Kzip::UnzipFileToFile(QString& lzmaFile, QString& outputFile)
{
    return KzipUnpack::decodeFile(lzmaFile, outputFile, UINT64_MAX, agentLog);
}

unsigned long CKW_Kzip::RunCRC32(const unsigned char* data, unsigned long length, unsigned long polynomial)
{
    // The tables for the format's polynomial are built once, not per call.
    return KzipUnpack::crc(uint32_t(polynomial & 0xFFFFFFFFul), data, length);
}

void CKW_Kzip::BuildTable64(unsigned long polynomial, unsigned long* table)
{
    // The mask keeps each entry within 32 bits even where unsigned long is wider. For i = 1, bit
    // 24 reaches bit 31 only on the eighth step, with r still 0, so table[1] equals the
    // polynomial.
    for (unsigned long i = 0; i < 256; ++i) {
        unsigned long c = i << 24;
        unsigned long r = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((c ^ r) & 0x80000000ul)
                r = ((r << 1) & 0xFFFFFFFFul) ^ polynomial;
            else
                r = (r << 1) & 0xFFFFFFFFul;
            c = (c << 1) & 0xFFFFFFFFul;
        }
        table[i] = r;
    }
}

void CKW_Kzip::BuildTable32(unsigned long polynomial, unsigned long* table)
{
    for (unsigned long i = 0; i < 256; ++i) {
        // Where unsigned long is 32 bits wide the shifts drop the high bits by themselves, and
        // both builders give the same table.
        unsigned long c = i << 24;
        unsigned long r = 0;
        for (int bit = 0; bit < 8; ++bit) {
            if ((c ^ r) & 0x80000000ul)
                r = (r << 1) ^ polynomial;
            else
                r = r << 1;
            c = c << 1;
        }
        table[i] = r;
    }
}

bool CKW_Kzip::MyReadFile(FILE* stream, void* buffer, unsigned long count)
{
    // A null buffer is accepted only with a count of 0, which reads nothing and yields true.
    if (!stream || (!buffer && count))
        return false;
    return std::fread(buffer, 1, count, stream) == count;
}
