/*
 * Turns JSON automation requests into calls on the simulated ad network and its state back into
 * JSON. Four commands are registered, and their handlers keep no state of their own: what lasts
 * lives in the AdSim they capture. A steering request is parsed and checked in full first, with
 * AutomationError thrown on bad input, then applied, and the reply is read back from the network.
 * The small JSON builders are shared, so a policy, the cap or the shown advert looks the same in
 * whichever reply carries it.
 */
#include "backends/adsim/ads_commands.hpp"

#include "backends/adsim/ad_sim.hpp"

namespace sc {

namespace {

Json rectJson(const UiRect& r) { return Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}; }

Json policyJson(const AdSim::PolicyEntry& e) {
    Json j{{"target", e.target},
           {"for", e.forShow ? "show" : "load"},
           {"policy", e.policy.describe()},
           {"error", e.policy.errorMessage}};
    // A cursor is reported for script policies alone; for the other modes the key is left out
    // rather than set to null.
    if (e.policy.mode() == FillPolicy::Mode::Script) j["cursor"] = e.policy.cursor();
    return j;
}

Json shownJson(const ShownAdvert& s) {
    return Json{{"id", s.id},
                {"kind", toString(s.kind)},
                {"unitId", s.unitId},
                {"secondsLeft", s.secondsLeft},
                {"canClose", s.canClose},
                {"rewardGranted", s.rewardGranted}};
}

// Reads the policy under `field`, which must be present because at() throws on a missing key. The
// optional "error" text sits beside the policy in the request, not inside it, so when load and
// show are both given they carry the same message.
FillPolicy readPolicy(const Json& request, const char* field) {
    const Json& v = request.at(field);
    if (!v.is_string() && !v.is_number())
        throw AutomationError(std::string(field) + ": expected a policy text (always, never, 0.3, FFFS)");
    // A policy may come as text or as a bare number. dump() turns the number 0.3 into the text
    // "0.3", so both forms go through the same parser; a string is not dumped, since that would
    // add quotes around it.
    std::string text = v.is_string() ? v.get<std::string>() : v.dump();
    std::string why;
    auto policy = FillPolicy::parse(text, &why);
    if (!policy) throw AutomationError(std::string(field) + ": " + why);
    if (request.contains("error")) {
        if (!request["error"].is_string()) throw AutomationError("error: expected a text");
        policy->errorMessage = request["error"].get<std::string>();
    }
    return *policy;
}

// Both ends of the range are accepted, so 0 is a valid latency. The caller checks that the field
// is present.
double readLatency(const Json& request, const char* field) {
    const Json& v = request.at(field);
    if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3600)
        throw AutomationError(std::string(field) + ": expected seconds from 0 to 3600");
    return v.get<double>();
}

}  // namespace

Json capJson(const AdSim& sim) {
    // The network gives a negative time when no interstitial has shown yet. It becomes null below,
    // while 0 stays a real time.
    const double last = sim.lastInterstitialShownAt();
    return Json{{"interstitialSeconds", sim.config().interstitialCapSeconds},
                {"quietStartSeconds", sim.config().quietStartSeconds},
                {"endsAt", sim.interstitialCapEnds() > 0 ? Json(sim.interstitialCapEnds()) : Json(nullptr)},
                {"lastInterstitialShownAt", last >= 0 ? Json(last) : Json(nullptr)},
                {"heldLoads", sim.heldByCap()}};
}

// Builds the whole ads.state reply. `sinceSeq` filters the request records and nothing else; the
// counters still cover the full run.
Json adsStateJson(const AdSim& sim, uint64_t sinceSeq) {
    Json views = Json::array();
    for (const auto& v : sim.views())
        views.push_back(Json{{"id", v.id},
                             {"kind", toString(v.kind)},
                             {"unitId", v.unitId},
                             {"size", Json{{"width", v.size.width},
                                           {"height", v.size.height},
                                           {"adaptive", v.size.kind == AdSize::Kind::AnchoredAdaptive}}},
                             {"position", toString(v.position)},
                             {"rect", rectJson(v.rect)},
                             {"loaded", v.loaded},
                             {"hidden", v.hidden},
                             {"visible", v.visible()}});
    Json adverts = Json::array();
    for (const auto& a : sim.adverts())
        adverts.push_back(Json{{"id", a.id},
                               {"kind", toString(a.kind)},
                               {"unitId", a.unitId},
                               {"stage", toString(a.stage)},
                               {"canShow", a.stage == AdvertState::Stage::Ready},
                               {"loadedAt", a.loadedAtRealTime}});
    Json requests = Json::array();
    for (const auto& r : sim.requests()) {
        // Sequence numbers start at 1 and stay with their records, so a caller can poll with the
        // last seq it saw plus one. Records already dropped can't come back: after 1200 loads with
        // a log limit of 1000, requestCount is 1200, requestsDropped is 200 and the list starts at
        // seq 201 even for a `since` of 1.
        if (r.seq < sinceSeq) continue;
        requests.push_back(Json{{"seq", r.seq},
                                {"kind", toString(r.kind)},
                                {"unitId", r.unitId},
                                {"extras", Json(r.extras)},
                                {"realTime", r.realTime},
                                {"gameTime", r.gameTime},
                                {"outcome", toString(r.outcome)}});
    }
    Json policies = Json::array();
    for (const auto& p : sim.policies()) policies.push_back(policyJson(p));
    auto shown = sim.shown();
    return Json{{"initialized", sim.initialized()},
                {"initializing", sim.initializing()},
                {"mainThreadEvents", sim.raisesEventsOnMainThread()},
                {"views", std::move(views)},
                {"adverts", std::move(adverts)},
                {"shown", shown ? shownJson(*shown) : Json(nullptr)},
                {"pendingLoads", sim.pendingLoads()},
                {"requestCount", sim.requestCount()},
                {"requestsDropped", sim.droppedRequests()},
                {"requests", std::move(requests)},
                {"policies", std::move(policies)},
                {"cap", capJson(sim)}};
}

// The frequency cap of a request: 0 lifts it, or {interstitialSeconds, quietStartSeconds}
// (either may be left out and stays as it is).
std::pair<double, double> readCap(const Json& request, const AdSimConfig& now) {
    // The caller must have checked that "cap" exists, because operator[] on a const Json does not
    // add a missing key.
    const Json& v = request["cap"];
    if (v.is_number() && v.get<double>() == 0) return {0, 0};
    if (!v.is_object())
        throw AutomationError("cap: expected 0 (lifted) or {\"interstitialSeconds\":180,\"quietStartSeconds\":120}");
    // Starts from the current values so that a key left out keeps its setting. With 60 and 120 in
    // force, {"interstitialSeconds":180} gives {180, 120}, and an empty object changes nothing.
    std::pair<double, double> cap{now.interstitialCapSeconds, now.quietStartSeconds};
    for (auto it = v.begin(); it != v.end(); ++it) {
        const bool every = it.key() == "interstitialSeconds", quiet = it.key() == "quietStartSeconds";
        // Unknown keys are refused, so a misspelled name is reported instead of silently leaving
        // the cap as it was.
        if (!every && !quiet) throw AutomationError("cap." + it.key() + ": expected interstitialSeconds or quietStartSeconds");
        if (!it->is_number() || it->get<double>() < 0 || it->get<double>() > 86400)
            throw AutomationError("cap." + it.key() + ": expected seconds from 0 to 86400");
        (every ? cap.first : cap.second) = it->get<double>();
    }
    return cap;
}

namespace {

// What an ads.policy request asks for, read whole before anything changes, so a refused
// request changes nothing.
struct PolicyRequest {
    bool reset = false;
    std::optional<AdSimKind> kind;  // the policies of a kind of advert, or
    std::string unit;               // of one unit id
    // An empty optional means the request did not mention the setting, which differs from giving
    // it as 0: a loadLatency of 0 is applied, a missing one leaves the current value.
    std::optional<FillPolicy> load, show;
    std::optional<double> initLatency, loadLatency;
    std::optional<std::pair<double, double>> cap;
};

// Works on a const AdSim, so reading can't alter the network; it needs `sim` just for the cap
// values that a partial "cap" keeps.
PolicyRequest readPolicyRequest(const Json& request, const AdSim& sim) {
    PolicyRequest r;
    if (request.contains("reset")) {
        if (!request["reset"].is_boolean()) throw AutomationError("reset: expected true or false");
        r.reset = request["reset"].get<bool>();
    }
    bool hasKind = request.contains("kind"), hasUnit = request.contains("unitId");
    bool hasLoad = request.contains("load"), hasShow = request.contains("show");
    // These three checks make a target and a policy come together: {"load":"FFFS"} alone is
    // refused, and so is {"kind":"rewarded"} alone. A request with neither passes, so latencies,
    // cap or reset can be sent without a target, and an empty object simply reports the current
    // settings.
    if (hasKind && hasUnit) throw AutomationError("give kind or unitId, not both");
    if ((hasLoad || hasShow) && !hasKind && !hasUnit) throw AutomationError("load/show need a kind or a unitId");
    if ((hasKind || hasUnit) && !hasLoad && !hasShow) throw AutomationError("give load, show or both");
    if (hasKind) {
        if (!request["kind"].is_string()) throw AutomationError("kind: expected a text");
        r.kind = adSimKindByName(request["kind"].get<std::string>());
        if (!r.kind)
            throw AutomationError("kind: expected banner, rectangle, interstitial, rewarded or appOpen, got '" +
                                  request["kind"].get<std::string>() + "'");
    }
    if (hasUnit) {
        // An empty id is refused here, which lets the apply step rely on `unit` being set whenever
        // a policy is given without a kind.
        if (!request["unitId"].is_string() || request["unitId"].get<std::string>().empty())
            throw AutomationError("unitId: expected a non-empty text");
        r.unit = request["unitId"].get<std::string>();
    }
    if (hasLoad) r.load = readPolicy(request, "load");
    if (hasShow) r.show = readPolicy(request, "show");
    if (request.contains("initLatency")) r.initLatency = readLatency(request, "initLatency");
    if (request.contains("loadLatency")) r.loadLatency = readLatency(request, "loadLatency");
    if (request.contains("cap")) r.cap = readCap(request, sim.config());
    return r;
}

// Applies a request that has already been read whole. The reply lists all policies now in force,
// not just the ones this request set.
Json steerPolicies(AdSim& sim, const Json& request) {
    const PolicyRequest r = readPolicyRequest(request, sim);
    // The reset must come before the new policies are set, so that
    // {"reset":true,"kind":"rewarded","load":"never"} ends with that one policy instead of none.
    // It does not touch the latencies or the cap, which live in the config.
    if (r.reset) sim.clearPolicies();
    // The comma joins both assignments into one statement, so the `if` guards the pair.
    if (r.cap) sim.config().interstitialCapSeconds = r.cap->first, sim.config().quietStartSeconds = r.cap->second;
    if (r.load) r.kind ? sim.setLoadPolicy(*r.kind, *r.load) : sim.setLoadPolicy(r.unit, *r.load);
    if (r.show) r.kind ? sim.setShowPolicy(*r.kind, *r.show) : sim.setShowPolicy(r.unit, *r.show);
    if (r.initLatency) sim.config().initLatency = *r.initLatency;
    if (r.loadLatency) sim.config().loadLatency = *r.loadLatency;
    Json policies = Json::array();
    for (const auto& p : sim.policies()) policies.push_back(policyJson(p));
    return Json{{"policies", std::move(policies)},
                {"initLatency", sim.config().initLatency},
                {"loadLatency", sim.config().loadLatency},
                {"cap", capJson(sim)}};
}

// Grants the reward of the shown advert and, if asked, closes it. No advert, one of another kind,
// or one already rewarded is refused, so a repeated ads.reward on the same advert is an error and
// not a second grant.
Json rewardShown(AdSim& sim, const Json& request) {
    auto shown = sim.shown();
    if (!shown) throw AutomationError("no full-screen advert is shown");
    if (shown->kind != AdSimKind::Rewarded)
        throw AutomationError(std::string("the shown advert is ") + toString(shown->kind) + ", not rewarded");
    if (shown->rewardGranted) throw AutomationError("the shown advert has already granted its reward");
    // "close" is checked before the reward is granted, so a malformed value leaves the advert as
    // it was.
    bool close = false;
    if (request.contains("close")) {
        if (!request["close"].is_boolean()) throw AutomationError("close: expected true or false");
        close = request["close"].get<bool>();
    }
    sim.rewardShown();
    // The && skips closeShown() unless closing was requested. "closed" is therefore false when it
    // was not asked for, and otherwise is what the network returned.
    bool closed = close && sim.closeShown();
    return Json{{"rewarded", true},
                {"amount", sim.config().rewardAmount},
                {"type", sim.config().rewardType},
                {"closed", closed}};
}

}  // namespace

// The handlers hold `sim` by reference, so it must outlive the commands registered here.
void registerAdsCommands(AutomationCommands& commands, AdSim& sim) {
    commands.add(
        "ads.policy",
        "Steer the ad network. {kind: banner|rectangle|interstitial|rewarded|appOpen | unitId: ID, "
        "load: POLICY, show: POLICY, error: TEXT} with POLICY always, never, a fill rate 0..1 or a script "
        "of S/F/N letters (FFFS); {reset: true} drops every policy; {initLatency, loadLatency} in seconds; "
        "{cap: {interstitialSeconds, quietStartSeconds}} sets the interstitial frequency cap, {cap: 0} lifts it.",
        [&sim](const Json& request) { return steerPolicies(sim, request); });

    commands.add("ads.state",
                 "The ad network's views, held adverts, the shown advert, policies and the requests it "
                 "received with their extras. {since: SEQ} limits the requests to SEQ and later.",
                 [&sim](const Json& request) -> Json {
                     uint64_t since = 1;
                     if (request.contains("since")) {
                         const Json& v = request["since"];
                         // The signed check comes before the unsigned read; otherwise -1 would
                         // turn into a huge sequence number and filter out the records. A value
                         // written as 2.0 is refused too, as it is not an integer in JSON terms.
                         if (!v.is_number_integer() || v.get<int64_t>() < 1)
                             throw AutomationError("since: expected a sequence number from 1");
                         since = v.get<uint64_t>();
                     }
                     return adsStateJson(sim, since);
                 });

    commands.add("ads.close", "Close the shown full-screen advert (the player presses its close control).",
                 [&sim](const Json&) -> Json {
                     // This is a copy taken before the close, so the reply can still describe the
                     // advert, with secondsLeft and rewardGranted as they stood at that moment.
                     auto shown = sim.shown();
                     if (!shown) throw AutomationError("no full-screen advert is shown");
                     sim.closeShown();
                     return Json{{"closed", shownJson(*shown)}};
                 });

    commands.add("ads.reward",
                 "Watch the shown rewarded advert to the end: its reward is granted. {close: true} also "
                 "closes it afterwards.",
                 [&sim](const Json& request) { return rewardShown(sim, request); });
}

}  // namespace sc
