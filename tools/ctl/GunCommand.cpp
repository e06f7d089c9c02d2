// brommelivantos-ctl gun: the mouse's four fire-key guns as the fire-key
// editor keeps them in the mouse's device folder ("ShootData_0..3.Shoot"),
// guns and bullets counted from 1 as the editor shows them. "show" reads;
// "set", "import" and "reset" change a gun file (a file given to import is
// checked first and changes nothing when refused); "export" copies one out;
// "write" sends the four guns to the mouse as the editor's write does.
#include <ostream>
#include <string>
#include <vector>

#include "devices/macro/GunFiles.h"
#include "devices/mouse/MouseDevice.h"
#include "devices/mouse/MouseEngine.h"
#include "profiles/AppFolders.h"
#include "tools/ctl/CtlCommand.h"
#include "tools/ctl/CtlSupport.h"

namespace {

using namespace devices::macro;

// Printed by Usage; the ranges listed here are the same ones ParseDecimal enforces in Run and
// SetBulletOf, so a change to one should be made in the other.
constexpr const char* kUsage =
    "usage: brommelivantos-ctl gun show|reset mouse GUN\n"
    "       brommelivantos-ctl gun set mouse GUN BULLET X Y DELAY\n"
    "       brommelivantos-ctl gun import|export mouse GUN FILE\n"
    "       brommelivantos-ctl gun write mouse\n"
    "GUN is 1..4, BULLET 1..30; X and Y are -255..255 (negative: left, up),\n"
    "DELAY 0..65535 milliseconds.\n";

// Exit status 2 marks a malformed command line, kept apart from 1, which Refused and failed writes
// return.
int Usage(ctl::CtlContext& ctx) {
    *ctx.err << kUsage;
    return 2;
}

// Each call builds a new CGunFiles over the mouse's device folder and the default data folder; Run
// makes one per invocation and passes it down by reference.
CGunFiles Files() {
    return CGunFiles(profiles::DeviceFolderPath(devices::mouse::CMouseEngine::kFolderName),
                     profiles::GetDefaultDataFolder());
}

// A refusal with an empty reason is printed as "no such gun", so every refusal names a cause; it
// always yields exit status 1.
int Refused(ctl::CtlContext& ctx, const GunChangeResult& r) {
    *ctx.err << "brommelivantos-ctl: " << (r.reason.empty() ? "no such gun" : r.reason) << "\n";
    return 1;
}

// gun is zero-based here and the messages add 1 to show the editor's numbering. A null Read
// result, for a missing or unreadable file, stops before any bullet is printed and points to gun
// reset.
int ShowGun(ctl::CtlContext& ctx, const CGunFiles& files, int gun) {
    const Json::Value file = files.Read(gun);
    if (file.isNull()) {
        *ctx.err << "brommelivantos-ctl: " << files.GunPath(gun)
                 << " is missing or unreadable (gun reset mouse " << gun + 1
                 << " makes it from the factory copy)\n";
        return 1;
    }
    std::ostream& out = *ctx.out;
    if (ctx.json) out << "{\"gun\": " << gun + 1 << ", \"bullets\": [";
    // Every bullet from 0 to kBulletCount-1 is printed; in JSON the separator is written before
    // each bullet but the first, so the array has no trailing comma.
    for (int b = 0; b < kBulletCount; ++b) {
        const Bullet v = BulletOf(file, b);
        // The file keeps an unsigned magnitude plus a direction flag; the flags turn it into a
        // signed value. For example, x 12 with left set prints -12 in JSON and "x left 12" in
        // text, while y 5 with up clear prints 5 and "y down 5".
        const int x = v.left ? -int(v.x) : int(v.x);
        const int y = v.up ? -int(v.y) : int(v.y);
        if (ctx.json)
            out << (b ? ", " : "") << "{\"bullet\": " << b + 1 << ", \"x\": " << x
                << ", \"y\": " << y << ", \"delay\": " << v.delay << "}";
        else
            out << "bullet " << b + 1 << ": x " << (v.left ? "left " : "right ") << unsigned(v.x)
                << ", y " << (v.up ? "up " : "down ") << unsigned(v.y) << ", delay " << v.delay
                << " ms\n";
    }
    if (ctx.json) out << "]}\n";
    return 0;
}

// Expects the seven words verb, "mouse", GUN, BULLET, X, Y, DELAY; Change has already checked the
// count. Any value out of range gives usage and writes nothing.
int SetBulletOf(ctl::CtlContext& ctx, CGunFiles& files, int gun) {
    const std::vector<std::string>& a = ctx.args;
    long bullet = 0, x = 0, y = 0, delay = 0;
    if (!ctl::ParseDecimal(a[3], 1, kBulletCount, bullet) ||
        !ctl::ParseDecimal(a[4], -255, 255, x) || !ctl::ParseDecimal(a[5], -255, 255, y) ||
        !ctl::ParseDecimal(a[6], 0, 65535, delay))
        return Usage(ctx);
    Bullet v;
    // This is the reverse of ShowGun's sign handling. x -30 becomes magnitude 30 with left set; x
    // 0 is stored as 0 with the flag clear. The -255..255 bound keeps each magnitude within a
    // uint8_t.
    v.x = uint8_t(x < 0 ? -x : x);
    v.left = x < 0;
    v.y = uint8_t(y < 0 ? -y : y);
    v.up = y < 0;
    v.delay = uint16_t(delay);
    // BULLET is counted from 1 as the user gives it; WriteBullet takes a zero-based index, so
    // bullet 1 becomes index 0.
    const GunChangeResult r = files.WriteBullet(gun, int(bullet) - 1, v);
    if (!r.Ok()) return Refused(ctx, r);
    *ctx.out << "gun " << gun + 1 << " bullet " << bullet << " set\n";
    return 0;
}

// Opens the mouse device itself rather than its files. If the opened device is not a mouse or has
// no engine, the function returns 1 without printing a message of its own.
int WriteGuns(ctl::CtlContext& ctx) {
    ctl::CommandSession session;
    std::unique_ptr<devices::CDevice> device = ctl::OpenDevice(ctx, "mouse", session);
    auto* mouse = dynamic_cast<devices::mouse::CMouseDevice*>(device.get());
    if (!mouse || !mouse->Engine()) return 1;
    // UploadShootData sends the four guns to the mouse. Its outcome is printed, and the exit
    // status follows its result.
    const devices::Result r = mouse->Engine()->UploadShootData();
    *ctx.out << "write: " << ctl::Outcome(r) << "\n";
    return r.Ok() ? 0 : 1;
}

// Dispatches the changing verbs. Each form needs its exact word count, so extra or missing words
// give usage. set returns through SetBulletOf, which reports its own outcome; import and reset
// share the refusal and success paths below.
int Change(ctl::CtlContext& ctx, CGunFiles& files, int gun) {
    const std::vector<std::string>& a = ctx.args;
    const std::string& verb = a[0];
    GunChangeResult r;
    if (verb == "set" && a.size() == 7) return SetBulletOf(ctx, files, gun);
    if (verb == "import" && a.size() == 4)
        r = files.Import(gun, a[3]);
    else if (verb == "reset" && a.size() == 3)
        r = files.Reset(gun);
    else
        return Usage(ctx);
    // On success the path of the gun file that changed is printed.
    if (!r.Ok()) return Refused(ctx, r);
    *ctx.out << verb << " gun " << gun + 1 << ": " << files.GunPath(gun) << "\n";
    return 0;
}

// Checks run in this order: the "mouse" word, then write (which takes no gun), then the gun
// number, then the read-only show and export, and only then the data-access check. As a result,
// only set, import and reset need data access.
int Run(ctl::CtlContext& ctx) {
    const std::vector<std::string>& a = ctx.args;
    if (a.size() < 2 || a[1] != "mouse") return Usage(ctx);
    if (a[0] == "write" && a.size() == 2) return WriteGuns(ctx);
    long gun = 0;
    if (a.size() < 3 || !ctl::ParseDecimal(a[2], 1, kGunCount, gun)) return Usage(ctx);
    CGunFiles files = Files();
    // From here g is zero-based for CGunFiles, while gun stays the 1-based number used in the
    // export message.
    const int g = int(gun) - 1;
    if (a[0] == "show" && a.size() == 3) return ShowGun(ctx, files, g);
    if (a[0] == "export" && a.size() == 4) {
        const GunChangeResult r = files.Export(g, a[3]);
        if (!r.Ok()) return Refused(ctx, r);
        *ctx.out << "exported gun " << gun << " to " << a[3] << "\n";
        return 0;
    }
    if (a[0] != "set" && a[0] != "import" && a[0] != "reset") return Usage(ctx);
    // When data access is not granted, the exit status is 1 and no gun file is touched.
    return ctl::RequireDataAccess(ctx, "fire-key guns") ? Change(ctx, files, g) : 1;
}

}  // namespace

// Registers the "gun" command with its usage line, its help text and Run as the handler.
BROM_CTL_COMMAND("gun", "gun show|set|import|export|reset|write mouse ...",
                 "The mouse's four fire-key guns (1..4) of 30 bullets: show one, set a bullet's\n"
                 "moves and delay, import a .Shoot file (checked first), export or reset one\n"
                 "from the factory copy, or write all four to the mouse. --json for show.",
                 Run);
