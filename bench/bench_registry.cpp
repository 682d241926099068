// The settings store with a bloated file (about 4 MB: a hundred thousand
// values under one key, as a misbehaving writer could leave it): a read of a
// value the file has not changed under, the first read after the file
// changed on disk, and a write.
#include "platform/registry/Registry.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kalto::registry;

namespace {

struct BloatedStore {
    BloatedStore()
    {
        path = dir.filePath(QStringLiteral("registry.ini"));
        qputenv("KALTO5_REGISTRY", path.toUtf8());
        QByteArray text = "[SOFTWARE]\n\n[SOFTWARE\\Kalto5]\nLocation=sz:/opt/kalto5/\n\n[SOFTWARE\\Kalto5\\Validation]\n";
        for (int i = 0; i < 100000; ++i)
            text += "Stale" + QByteArray::number(i) + "=sz:" + QByteArray(20, 'x') + '\n';
        text += "Site=sz:1\n";
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(text);
        bytes = text.size();
    }
    QTemporaryDir dir;
    QString path;
    qint64 bytes = 0;
};

void touch(const QString& path)
{
    // Another program's rewrite: a new file in its place.
    QFile::copy(path, path + QStringLiteral(".new"));
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".new"), path);
}

void ReadUnchanged(benchmark::State& state)
{
    BloatedStore store;
    RegistryRead(kValidationKey, QStringLiteral("Site"));
    for (auto _ : state) benchmark::DoNotOptimize(RegistryRead(kValidationKey, QStringLiteral("Site")));
    state.counters["file_bytes"] = double(store.bytes);
}
BENCHMARK(ReadUnchanged)->Unit(benchmark::kMicrosecond);

void ReadAfterChangeOnDisk(benchmark::State& state)
{
    BloatedStore store;
    for (auto _ : state) {
        state.PauseTiming();
        touch(store.path);
        state.ResumeTiming();
        benchmark::DoNotOptimize(RegistryRead(kValidationKey, QStringLiteral("Site")));
    }
    state.counters["file_bytes"] = double(store.bytes);
}
BENCHMARK(ReadAfterChangeOnDisk)->Unit(benchmark::kMillisecond);

void Write(benchmark::State& state)
{
    BloatedStore store;
    int i = 0;
    for (auto _ : state) RegistryWrite(kValidationKey, QStringLiteral("Site"), QString::number(i++ % 2), kRegSz);
    state.counters["file_bytes"] = double(store.bytes);
}
BENCHMARK(Write)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
