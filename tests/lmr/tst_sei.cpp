/*
 * Tests lmr's SEI support in four parts. Escaping keeps RBSP bytes from forming start codes.
 * seiNal builds an SEI NAL of user-data messages tagged with lmr::kSeiUuid, and seiInsertPoint
 * with seiSplice puts it into an Annex B access unit before the first slice. SeiSchedule decides
 * which pushed messages ride in each frame. The results are checked by parsing them back with the
 * seitest helpers rather than by comparing them with lmr's own code. The schedule tests drive a
 * hand-moved clock and call take(keyframe) once per simulated frame.
 */
#include "sei.h"
#include "tst_sei_h264.h"

#include <QtTest>
#include <cstring>
#include <lmr/lmr.h>

using lmr::SeiBytes;
using lmr::SeiSchedule;

// Registers SeiBytes with Qt's meta-type system so the data-driven tests can use it as a
// QTest::addColumn type.
Q_DECLARE_METATYPE(SeiBytes)

namespace {

// Each int is narrowed to its low byte; the tables only pass values from 0 to 0xff.
SeiBytes bytes(std::initializer_list<int> list)
{
    SeiBytes b;
    for (int v : list)
        b.push_back(uint8_t(v));
    return b;
}

SeiBytes text(const char *s)
{
    // Stops at the first NUL as strlen does, so neither the terminator nor anything after an
    // embedded zero byte is included.
    return SeiBytes(s, s + std::strlen(s));
}

// A start code followed by a NAL unit.
SeiBytes nalUnit(bool longStartCode, SeiBytes nal)
{
    // The long form is 00 00 00 01 and the short form 00 00 01; the NAL bytes follow unchanged.
    SeiBytes out = longStartCode ? bytes({0, 0, 0, 1}) : bytes({0, 0, 1});
    out.insert(out.end(), nal.begin(), nal.end());
    return out;
}

SeiBytes concat(std::initializer_list<SeiBytes> parts)
{
    SeiBytes out;
    for (const SeiBytes &p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Any three-byte sequence a decoder would take for a start code (or a reserved one) inside a NAL.
bool hasStartCodeEmulation(const SeiBytes &nal)
{
    // Flags 00 00 followed by 00, 01 or 02; 00 00 03 is allowed because 03 is the escape byte
    // itself.
    for (size_t i = 0; i + 2 < nal.size(); ++i)
        if (nal[i] == 0 && nal[i + 1] == 0 && nal[i + 2] <= 2)
            return true;
    return false;
}

// Parses the NAL with the seitest helpers and reports through wellFormed whether parsing
// succeeded. It returns, in order, only the user-data payloads tagged with lmr::kSeiUuid.
std::vector<std::string> ourData(const SeiBytes &nal, bool *wellFormed)
{
    std::vector<seitest::SeiMessage> messages;
    *wellFormed = seitest::parseSei(nal, &messages);
    return seitest::userData(messages, lmr::kSeiUuid);
}

std::string str(const SeiBytes &b)
{
    return std::string(b.begin(), b.end());
}

// The clock the schedule reads, moved by hand.
struct FakeClock
{
    int64_t now = 100000;
    // The returned clock captures this, so the FakeClock must outlive any SeiSchedule built from
    // it; each test declares the clock first so it is destroyed last.
    SeiSchedule::Clock fn()
    {
        return [this] { return now; };
    }
};

std::vector<std::string> strings(const std::vector<SeiBytes> &list)
{
    std::vector<std::string> out;
    for (const SeiBytes &b : list)
        out.push_back(str(b));
    return out;
}

using Strings = std::vector<std::string>;

} // namespace

class TestSei : public QObject
{
    Q_OBJECT

private slots:
    void escapeBreaksStartCodes_data();
    void escapeBreaksStartCodes();
    void nalCarriesDataOfAnySize_data();
    void nalCarriesDataOfAnySize();
    void nalCarriesSeveralMessages();
    void insertsBeforeFirstSlice_data();
    void insertsBeforeFirstSlice();
    void refusesWhatIsNotAnAccessUnit_data();
    void refusesWhatIsNotAnAccessUnit();

    void onceGoesIntoNextFrameOnly();
    void repeatsOnKeyframesAndEverySecondUntilExpiry();
    void lateFirstFrameStillCarriesMessage();
    void sameBytesRestartExpiry();
    void severalMessagesKeepTheirOrderAndTimes();
    void rejectsBadInput_data();
    void rejectsBadInput();
    void boundsActiveMessages();
    void clearForgetsEverything();
};

void TestSei::escapeBreaksStartCodes_data()
{
    QTest::addColumn<SeiBytes>("rbsp");
    QTest::addColumn<SeiBytes>("escaped");
    // Whenever two zero bytes are followed by a byte from 0 to 3, an 03 is put between them.
    QTest::newRow("00 00 00") << bytes({0, 0, 0}) << bytes({0, 0, 3, 0});
    QTest::newRow("00 00 01") << bytes({0, 0, 1}) << bytes({0, 0, 3, 1});
    QTest::newRow("00 00 02") << bytes({0, 0, 2}) << bytes({0, 0, 3, 2});
    // an existing 03 would be removed by the decoder: it needs its own escape
    QTest::newRow("00 00 03") << bytes({0, 0, 3}) << bytes({0, 0, 3, 3});
    QTest::newRow("00 00 04 untouched") << bytes({0, 0, 4}) << bytes({0, 0, 4});
    QTest::newRow("00 01 untouched") << bytes({0, 1, 0, 1}) << bytes({0, 1, 0, 1});
    // The six zeros become 00 00 [03] 00 00 [03] 00 00; the last two stay as they are because
    // nothing follows them.
    QTest::newRow("run of zeros") << bytes({0, 0, 0, 0, 0, 0}) << bytes({0, 0, 3, 0, 0, 3, 0, 0});
    // After an inserted 03 the zero count starts again, so the second 00 00 01 needs its own
    // escape.
    QTest::newRow("escape resets the count") << bytes({0, 0, 1, 0, 0, 1}) << bytes({0, 0, 3, 1, 0, 0, 3, 1});
    QTest::newRow("ff between zeros") << bytes({0, 0xff, 0, 0, 0xff}) << bytes({0, 0xff, 0, 0, 0xff});
    QTest::newRow("empty") << SeiBytes() << SeiBytes();
}

void TestSei::escapeBreaksStartCodes()
{
    QFETCH(SeiBytes, rbsp);
    QFETCH(SeiBytes, escaped);
    QCOMPARE(lmr::seiEscape(rbsp.data(), rbsp.size()), escaped);
}

void TestSei::nalCarriesDataOfAnySize_data()
{
    // payloadSize is 16 (uuid) + data; it is coded as 0xFF per full 255 and then the remainder
    QTest::addColumn<SeiBytes>("data");
    QTest::addColumn<SeiBytes>("sizeCode");
    auto filled = [](size_t n, uint8_t v) { return SeiBytes(n, v); };
    // Zero bytes of data still cost the 16-byte uuid, giving a size of 16.
    QTest::newRow("0") << SeiBytes() << bytes({16});
    QTest::newRow("1") << text("x") << bytes({17});
    QTest::newRow("size 254") << filled(238, 'a') << bytes({254});
    // 239 + 16 = 255 is one full 0xFF followed by a remainder byte of 0.
    QTest::newRow("size 255") << filled(239, 'a') << bytes({0xff, 0});
    QTest::newRow("size 256") << filled(240, 'a') << bytes({0xff, 1});
    // 254 + 16 = 270 = 255 + 15.
    QTest::newRow("data 254") << filled(254, 'b') << bytes({0xff, 15});
    QTest::newRow("data 255") << filled(255, 'b') << bytes({0xff, 16});
    QTest::newRow("data 256") << filled(256, 'b') << bytes({0xff, 17});
    QTest::newRow("size 510") << filled(494, 'c') << bytes({0xff, 0xff, 0});
    // 300 + 16 = 316 = 255 + 61; the all-zero data also has to be escaped inside the NAL.
    QTest::newRow("zeros") << filled(300, 0) << bytes({0xff, 61});
    QTest::newRow("start codes in data")
        << bytes({0, 0, 1, 0, 0, 0, 1, 0, 0, 3, 0, 0, 2, 0, 0}) << bytes({31});
    // 64 × 255 + 80 = 16400, which is 16 + kSeiMaxDataBytes.
    QTest::newRow("largest") << filled(lmr::kSeiMaxDataBytes, 0x80)
                             << concat({filled(64, 0xff), bytes({80})});
}

void TestSei::nalCarriesDataOfAnySize()
{
    QFETCH(SeiBytes, data);
    QFETCH(SeiBytes, sizeCode);

    const SeiBytes nal = lmr::seiNal({data});
    QCOMPARE(int(nal.at(0)), 6); // forbidden bit 0, nal_ref_idc 0, type SEI
    QVERIFY(!hasStartCodeEmulation(nal));
    QVERIFY(nal.back() != 0);

    // The checks above run on the escaped NAL. Unescaping it puts the payloadType at offset 1 and
    // the payloadSize bytes from offset 2.
    const SeiBytes rbsp = seitest::unescape(nal);
    QCOMPARE(int(rbsp.at(1)), 5); // user data unregistered
    QCOMPARE(SeiBytes(rbsp.begin() + 2, rbsp.begin() + 2 + sizeCode.size()), sizeCode);

    bool wellFormed = false;
    const Strings found = ourData(nal, &wellFormed);
    QVERIFY(wellFormed);
    QCOMPARE(found, Strings{str(data)});
}

void TestSei::nalCarriesSeveralMessages()
{
    // The middle message is all zeros and longer than 255 bytes, so it needs escaping and a
    // two-byte size beside two short messages.
    const SeiBytes nal = lmr::seiNal({text("first"), SeiBytes(300, 0), text("third")});
    bool wellFormed = false;
    QCOMPARE(ourData(nal, &wellFormed), (Strings{"first", std::string(300, '\0'), "third"}));
    QVERIFY(wellFormed);
    // An empty list yields no NAL at all, not an SEI without messages.
    QVERIFY(lmr::seiNal({}).empty());
}

void TestSei::insertsBeforeFirstSlice_data()
{
    // The low five bits of each first byte give the H.264 type: SPS 7, PPS 8, SEI 6, IDR slice 5,
    // non-IDR slice 1. The idr bytes already hold an escaped 00 00 03 01.
    const SeiBytes sps = bytes({0x67, 0x4d, 0x40, 0x1e, 0xec});
    const SeiBytes pps = bytes({0x68, 0xeb, 0xec, 0xb2});
    const SeiBytes encoderSei = bytes({0x06, 0x05, 0x01, 0x41, 0x80});
    const SeiBytes idr = bytes({0x65, 0x88, 0x84, 0x00, 0x00, 0x03, 0x01, 0x21});
    const SeiBytes slice = bytes({0x41, 0x9a, 0x21, 0x6c});
    const SeiBytes slice2 = bytes({0x41, 0x1a, 0x02, 0x6d});
    QTest::addColumn<SeiBytes>("au");
    QTest::addColumn<int>("seiIndex"); // position of our NAL among the NAL units afterwards
    QTest::newRow("slice only, long start code") << nalUnit(true, slice) << 0;
    QTest::newRow("slice only, short start code") << nalUnit(false, slice) << 0;
    // SPS and PPS stay in front, so our NAL lands at index 2, just before the IDR slice.
    QTest::newRow("keyframe with headers")
        << concat({nalUnit(true, sps), nalUnit(true, pps), nalUnit(true, idr)}) << 2;
    QTest::newRow("keyframe, short start codes")
        << concat({nalUnit(true, sps), nalUnit(false, pps), nalUnit(false, idr)}) << 2;
    // An SEI the encoder already wrote stays first; ours follows it at index 1.
    QTest::newRow("after the encoder's own sei")
        << concat({nalUnit(true, encoderSei), nalUnit(true, idr)}) << 1;
    // Only the first slice gets a NAL in front of it, never the second.
    QTest::newRow("two slices") << concat({nalUnit(true, slice), nalUnit(false, slice2)}) << 0;
    // The two zero bytes after the PPS are trailing zeros; the insert still lands at index 1,
    // before the slice.
    QTest::newRow("trailing zeros after a header")
        << concat({nalUnit(true, pps), bytes({0, 0}), nalUnit(false, slice)}) << 1;
}

void TestSei::insertsBeforeFirstSlice()
{
    QFETCH(SeiBytes, au);
    QFETCH(int, seiIndex);

    const SeiBytes nal = lmr::seiNal({text("hello\x00\x00\x01")});
    // seiInsertPoint returns a byte offset into au, or -1 when no slice is found.
    const std::ptrdiff_t pos = lmr::seiInsertPoint(au.data(), au.size());
    QVERIFY(pos >= 0);
    // Prefilled so the test shows that seiSplice overwrites out.
    SeiBytes out = bytes({9, 9, 9}); // replaced, not appended to
    lmr::seiSplice(au.data(), au.size(), pos, nal, &out);

    const auto before = seitest::splitAnnexB(au);
    const auto after = seitest::splitAnnexB(out);
    QCOMPARE(after.size(), before.size() + 1);
    QCOMPARE(after.at(seiIndex).nal, nal);
    QCOMPARE(after.at(seiIndex).startCodeLength, 4);
    // j skips the inserted index so each original NAL i is compared with its place after the
    // splice.
    for (size_t i = 0, j = 0; i < before.size(); ++i, ++j) {
        if (int(j) == seiIndex)
            ++j;
        QCOMPARE(after.at(j).nal, before.at(i).nal); // every original NAL unit unchanged
    }
    // The growth is exactly the NAL plus one 4-byte start code, so no original byte is dropped or
    // duplicated.
    QCOMPARE(out.size(), au.size() + nal.size() + 4);
}

void TestSei::refusesWhatIsNotAnAccessUnit_data()
{
    QTest::addColumn<SeiBytes>("au");
    // length-prefixed (AVCC) NAL units: a 4-byte size, then the NAL
    QTest::newRow("length prefixed") << bytes({0, 0, 0, 4, 0x41, 0x9a, 0x21, 0x6c});
    QTest::newRow("headers without slice")
        << concat({nalUnit(true, bytes({0x67, 0x4d})), nalUnit(true, bytes({0x68, 0xeb}))});
    // A bare 3-byte start code with nothing after it.
    QTest::newRow("too short") << bytes({0, 0, 1});
    QTest::newRow("empty") << SeiBytes();
}

void TestSei::refusesWhatIsNotAnAccessUnit()
{
    QFETCH(SeiBytes, au);
    QCOMPARE(lmr::seiInsertPoint(au.data(), au.size()), std::ptrdiff_t(-1));
}

void TestSei::onceGoesIntoNextFrameOnly()
{
    FakeClock clock;
    SeiSchedule s(clock.fn());
    // A duration of 0 means the message is sent once, in the next frame taken.
    QCOMPARE(s.push("now", 3, 0), int(LMR_OK));
    QVERIFY(!s.idle());
    clock.now += 10;
    QCOMPARE(strings(s.take(false)), Strings{"now"});
    QVERIFY(s.idle());
    QVERIFY(s.take(true).empty());
    // A negative duration behaves like 0.
    QCOMPARE(s.push("neg", 3, -5), int(LMR_OK));
    QCOMPARE(strings(s.take(true)), Strings{"neg"});
    QVERIFY(s.take(false).empty());
}

void TestSei::repeatsOnKeyframesAndEverySecondUntilExpiry()
{
    FakeClock clock;
    SeiSchedule s(clock.fn());
    const int64_t start = clock.now;
    QCOMPARE(s.push("msg", 3, 3), int(LMR_OK));
    // Moves the clock to start + ms and takes one frame, a keyframe when key is set.
    auto at = [&](int64_t ms, bool key) {
        clock.now = start + ms;
        return strings(s.take(key));
    };
    QCOMPARE(at(40, false), Strings{"msg"}); // first frame after the call
    QCOMPARE(at(90, false), Strings{});      // not every frame
    QCOMPARE(at(140, true), Strings{"msg"}); // every keyframe
    QCOMPARE(at(1139, false), Strings{});
    // The last send was at 140 ms, so a non-key frame carries the message again at 1140 ms; 1139
    // is one millisecond short.
    QCOMPARE(at(1140, false), Strings{"msg"}); // a second after the last one
    QCOMPARE(at(2999, true), Strings{"msg"});  // still inside the window
    // Expiry counts from the push at start: 3 s later the message is gone even on a keyframe.
    QCOMPARE(at(3000, true), Strings{});       // expired
    QVERIFY(s.idle());
}

void TestSei::lateFirstFrameStillCarriesMessage()
{
    FakeClock clock;
    SeiSchedule s(clock.fn());
    QCOMPARE(s.push("late", 4, 1), int(LMR_OK));
    clock.now += 5000; // the encoder stalled past the expiry
    // A message that was never sent goes into the first frame even after it has expired, and is
    // then dropped.
    QCOMPARE(strings(s.take(false)), Strings{"late"});
    clock.now += 40;
    QVERIFY(s.take(true).empty());
    QVERIFY(s.idle());
}

void TestSei::sameBytesRestartExpiry()
{
    FakeClock clock;
    SeiSchedule s(clock.fn());
    QCOMPARE(s.push("same", 4, 1), int(LMR_OK));
    QCOMPARE(strings(s.take(false)), Strings{"same"});
    clock.now += 500;
    // Pushing the same bytes again restarts the window from now (500 ms), so it now ends at 5500
    // ms.
    QCOMPARE(s.push("same", 4, 5), int(LMR_OK));
    clock.now += 40;
    // The re-push is sent in the next frame even though the last send was only 540 ms earlier.
    QCOMPARE(strings(s.take(false)), Strings{"same"}); // once, at once
    clock.now += 3000;                                 // past the first expiry
    QCOMPARE(strings(s.take(true)), Strings{"same"});
    clock.now += 2000;
    // At 5540 ms the restarted window has closed.
    QVERIFY(s.take(true).empty());
}

void TestSei::severalMessagesKeepTheirOrderAndTimes()
{
    FakeClock clock;
    SeiSchedule s(clock.fn());
    QCOMPARE(s.push("long", 4, 10), int(LMR_OK));
    QCOMPARE(s.push("short", 5, 1), int(LMR_OK));
    QCOMPARE(s.push("once", 4, 0), int(LMR_OK));
    // All three are sent in the order they were pushed.
    QCOMPARE(strings(s.take(false)), (Strings{"long", "short", "once"}));
    clock.now += 500;
    QCOMPARE(s.push("new", 3, 10), int(LMR_OK));
    // At 500 ms only the new message is due; the others were sent less than a second ago.
    QCOMPARE(strings(s.take(false)), Strings{"new"});
    clock.now += 1000;
    // At 1500 ms: "short" expired at 1000 and "once" is spent, which leaves "long" then "new" in
    // push order.
    QCOMPARE(strings(s.take(true)), (Strings{"long", "new"}));
}

void TestSei::rejectsBadInput_data()
{
    QTest::addColumn<bool>("nullData");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("result");
    QTest::newRow("null") << true << 4 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("empty") << false << 0 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("negative length") << false << -1 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("too long") << false << lmr::kSeiMaxDataBytes + 1 << int(LMR_ERROR_INVALID_ARGUMENT);
    QTest::newRow("largest") << false << lmr::kSeiMaxDataBytes << int(LMR_OK);
}

void TestSei::rejectsBadInput()
{
    QFETCH(bool, nullData);
    QFETCH(int, length);
    QFETCH(int, result);
    FakeClock clock;
    SeiSchedule s(clock.fn());
    // One byte longer than the limit, so every length row reads inside the buffer.
    const std::string buffer(size_t(lmr::kSeiMaxDataBytes) + 1, 'z');
    QCOMPARE(s.push(nullData ? nullptr : buffer.data(), length, 5), result);
    // A rejected push leaves nothing scheduled.
    QCOMPARE(s.idle(), result != LMR_OK);
    if (result == LMR_OK)
        QCOMPARE(s.take(false).at(0).size(), size_t(length));
}

void TestSei::boundsActiveMessages()
{
    FakeClock clock;
    SeiSchedule s(clock.fn());
    // Fills exactly kMaxActive slots with distinct messages of 2 s each.
    for (size_t i = 0; i < SeiSchedule::kMaxActive; ++i) {
        const std::string m = "m" + std::to_string(i);
        QCOMPARE(s.push(m.data(), int(m.size()), 2), int(LMR_OK));
    }
    QCOMPARE(s.push("over", 4, 2), int(LMR_ERROR_FAILED));
    // The same bytes take the existing slot, so the full table still accepts them.
    QCOMPARE(s.push("m0", 2, 2), int(LMR_OK)); // a replacement is not an extra message
    QCOMPARE(s.take(false).size(), SeiSchedule::kMaxActive);
    // After 2000 ms every message has expired and the take frees the slots, so the next push fits
    // again.
    clock.now += 2000;
    QVERIFY(s.take(false).empty());
    QCOMPARE(s.push("over", 4, 2), int(LMR_OK));
}

void TestSei::clearForgetsEverything()
{
    FakeClock clock;
    SeiSchedule s(clock.fn());
    // One repeating message and one pending once-message, both of which clear must drop.
    QCOMPARE(s.push("a", 1, 60), int(LMR_OK));
    QCOMPARE(s.push("b", 1, 0), int(LMR_OK));
    s.clear();
    QVERIFY(s.idle());
    QVERIFY(s.take(true).empty());
}

QTEST_GUILESS_MAIN(TestSei)
#include "tst_sei.moc"
